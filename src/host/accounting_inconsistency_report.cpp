#include "host/accounting_inconsistency_report.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <array>
#include <stdexcept>

namespace host {

namespace {

struct ReportColumn {
  const char* title;
  double share;   // part of the page width
  QString LinhaInconsistencia::*value;
};

const std::array<ReportColumn, 6>& reportColumns() {
  static const std::array<ReportColumn, 6> columns{{
      {"Empresa", 0.08, &LinhaInconsistencia::empresa},
      {"Data", 0.09, &LinhaInconsistencia::data},
      {"Chave", 0.15, &LinhaInconsistencia::chave},
      {"Espécie", 0.08, &LinhaInconsistencia::especie},
      {"Documento", 0.14, &LinhaInconsistencia::documento},
      {"Descrição", 0.46, &LinhaInconsistencia::descricao},
  }};
  return columns;
}

QFont reportFont(double points, bool bold = false) {
  QFont f(QStringLiteral("Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

class Painter {
 public:
  Painter(QPrinter& printer, const RelatorioInconsistencias& report) : printer_(printer), report_(report) {
    if (!painter_.begin(&printer_))
      throw std::runtime_error("Não foi possível iniciar a impressão da relação de inconsistências.");
    area_ = QRectF(0, 0, printer_.width(), printer_.height());
    gap_ = area_.height() / 200.0;
  }

  int run() {
    pageHeader();
    for (const auto& linha : report_.linhas) row(linha);
    total();
    pageFooter();
    painter_.end();
    return page_;
  }

 private:
  void newPage() {
    pageFooter();
    printer_.newPage();
    ++page_;
    pageHeader();
  }

  double textHeight(const QFont& font, double width, const QString& text) {
    painter_.setFont(font);
    return painter_.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
  }

  void pageHeader() {
    y_ = area_.top();
    const QFont title = reportFont(14, true);
    painter_.setFont(title);
    const double th = QFontMetricsF(title, &printer_).height();
    painter_.drawText(QRectF(area_.left(), y_, area_.width(), th), Qt::AlignHCenter | Qt::AlignVCenter,
                      RelatorioInconsistencias::titulo());
    y_ += th + gap_;

    const QFont label = reportFont(10, true);
    const QFont value = reportFont(10);
    const double lh = QFontMetricsF(value, &printer_).height();
    auto labelled = [&](double x, const QString& caption, const QString& text) {
      painter_.setFont(label);
      const double w = QFontMetricsF(label, &printer_).horizontalAdvance(caption + QLatin1Char(' '));
      painter_.drawText(QRectF(x, y_, w, lh), Qt::AlignLeft | Qt::AlignVCenter, caption);
      painter_.setFont(value);
      painter_.drawText(QRectF(x + w, y_, area_.width() / 2 - w, lh), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    labelled(area_.left(), QStringLiteral("Empresa:"), report_.empresa);
    labelled(area_.left() + area_.width() / 2, QStringLiteral("Período:"), report_.periodo);
    y_ += lh + 2 * gap_;

    const QFont head = reportFont(8, true);
    painter_.setFont(head);
    const double hh = QFontMetricsF(head, &printer_).height();
    double x = area_.left();
    for (const auto& c : reportColumns()) {
      const double w = area_.width() * c.share;
      painter_.drawText(QRectF(x, y_, w - gap_, hh), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(c.title));
      x += w;
    }
    y_ += hh + gap_ / 2;
    painter_.drawLine(QPointF(area_.left(), y_), QPointF(area_.right(), y_));
    y_ += gap_;
    firstRowTop_ = y_;
  }

  void pageFooter() {
    const QFont f = reportFont(8);
    painter_.setFont(f);
    const double h = QFontMetricsF(f, &printer_).height();
    const QRectF band(area_.left(), area_.bottom() - h, area_.width(), h);
    painter_.drawLine(QPointF(area_.left(), band.top() - gap_ / 2), QPointF(area_.right(), band.top() - gap_ / 2));
    painter_.drawText(band, Qt::AlignLeft | Qt::AlignVCenter,
                      QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    painter_.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Página %1").arg(page_));
  }

  double bodyBottom() {
    const double footer = QFontMetricsF(reportFont(8), &printer_).height();
    return area_.bottom() - footer - 2 * gap_;
  }

  void row(const LinhaInconsistencia& linha) {
    const QFont body = reportFont(8);
    double height = 0;
    for (const auto& c : reportColumns())
      height = std::max(height, textHeight(body, area_.width() * c.share - gap_, linha.*(c.value)));
    // A row taller than a whole page is cut at the page end rather than looping forever.
    if (y_ + height > bodyBottom() && y_ > firstRowTop_) newPage();
    painter_.setFont(body);
    double x = area_.left();
    for (const auto& c : reportColumns()) {
      const double w = area_.width() * c.share;
      painter_.drawText(QRectF(x, y_, w - gap_, std::min(height, bodyBottom() - y_)),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, linha.*(c.value));
      x += w;
    }
    y_ += height + gap_ / 2;
  }

  void total() {
    const QFont f = reportFont(9, true);
    const double h = QFontMetricsF(f, &printer_).height();
    if (y_ + h + gap_ > bodyBottom()) newPage();
    painter_.drawLine(QPointF(area_.left(), y_), QPointF(area_.right(), y_));
    y_ += gap_;
    painter_.setFont(f);
    painter_.drawText(QRectF(area_.left(), y_, area_.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                      QStringLiteral("Total de inconsistências: %1").arg(report_.linhas.size()));
    y_ += h;
  }

  QPrinter& printer_;
  const RelatorioInconsistencias& report_;
  QPainter painter_;
  QRectF area_;
  double gap_ = 0;
  double y_ = 0;
  double firstRowTop_ = 0;
  int page_ = 1;
};

}  // namespace

int RelatorioInconsistencias::imprime(QPrinter& printer) const { return Painter(printer, *this).run(); }

int RelatorioInconsistencias::salvaPdf(const QString& path) const {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  printer.setDocName(titulo());
  printer.setCreator(QStringLiteral("Saída da Produção"));
  return imprime(printer);
}

}  // namespace host
