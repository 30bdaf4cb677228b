#pragma once
// Names of the cases of parametrised tests: the case's own text made into a test name (letters
// and digits kept, accents dropped, every other run of characters one '_'), followed by the
// case's position, which keeps two cases of similar text apart.
//
//   INSTANTIATE_TEST_SUITE_P(Vectors, ToDate, ::testing::Values(...),
//                            [](const auto& i) { return test_support::nomeDeCaso(i.param.fmt, i.index); });
#include <QString>
#include <string>

namespace test_support {

inline std::string nomeDeCaso(const QString& texto, size_t indice) {
  const QString semAcentos = texto.normalized(QString::NormalizationForm_D);
  std::string nome;
  for (const QChar c : semAcentos) {
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
      nome += static_cast<char>(u);
    } else if (u < 0x300 || u > 0x36f) {   // combining accents are dropped, anything else separates
      if (!nome.empty() && nome.back() != '_') nome += '_';
    }
    if (nome.size() >= 48) break;
  }
  while (!nome.empty() && nome.back() == '_') nome.pop_back();
  if (nome.empty()) nome = "vazio";
  return nome + '_' + std::to_string(indice);
}

inline std::string nomeDeCaso(const char* texto, size_t indice) { return nomeDeCaso(QString::fromUtf8(texto), indice); }
inline std::string nomeDeCaso(const std::string& texto, size_t indice) {
  return nomeDeCaso(QString::fromStdString(texto), indice);
}
inline std::string nomeDeCaso(const char16_t* texto, size_t indice) { return nomeDeCaso(QString::fromUtf16(texto), indice); }

}  // namespace test_support
