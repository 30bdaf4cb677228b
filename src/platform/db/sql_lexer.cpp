#include "platform/db/sql_lexer.h"

namespace db {

bool Token::is(const char* word) const {
  return kind == Ident && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == '_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; }

}  // namespace

std::vector<Token> tokenize(const QString& s) {
  std::vector<Token> out;
  const int n = s.size();
  int i = 0;
  auto push = [&](Token::Kind k, int start, int end) { out.push_back(Token{k, s.mid(start, end - start)}); };
  while (i < n) {
    const QChar c = s[i];
    const int start = i;
    if (c.isSpace()) {
      while (i < n && s[i].isSpace()) ++i;
      push(Token::Space, start, i);
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      push(Token::Comment, start, i);
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const int close = s.indexOf(QLatin1String("*/"), i + 2);
      i = close < 0 ? n : close + 2;
      push(Token::Comment, start, i);
    } else if (c == '\'') {
      ++i;
      while (i < n) {
        if (s[i] == '\'') {
          if (i + 1 < n && s[i + 1] == '\'') { i += 2; continue; }
          ++i;
          break;
        }
        ++i;
      }
      push(Token::String, start, i);
    } else if (c == '"') {
      ++i;
      while (i < n && s[i] != '"') ++i;
      if (i < n) ++i;
      push(Token::QuotedIdent, start, i);
    } else if (c == ':' && i + 1 < n && (isIdentChar(s[i + 1])) ) {
      ++i;
      while (i < n && isIdentChar(s[i])) ++i;
      push(Token::Param, start, i);
    } else if (isIdentStart(c)) {
      while (i < n && isIdentChar(s[i])) ++i;
      push(Token::Ident, start, i);
    } else if (c.isDigit() || (c == '.' && i + 1 < n && s[i + 1].isDigit())) {
      while (i < n && (s[i].isDigit() || s[i] == '.')) ++i;
      if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n &&
          (s[i + 1].isDigit() || ((s[i + 1] == '+' || s[i + 1] == '-') && i + 2 < n && s[i + 2].isDigit()))) {
        i += 2;
        while (i < n && s[i].isDigit()) ++i;
      }
      push(Token::Number, start, i);
    } else {
      static const char* twoChar[] = {"||", ":=", "<=", ">=", "<>", "!=", "::", "=>"};
      bool matched = false;
      for (const char* op : twoChar) {
        if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
          i += 2;
          matched = true;
          break;
        }
      }
      if (!matched) ++i;
      push(Token::Punct, start, i);
    }
  }
  return out;
}

int nextSignificant(const std::vector<Token>& t, int from) {
  for (int i = from; i < static_cast<int>(t.size()); ++i)
    if (!t[i].isTrivia()) return i;
  return -1;
}

int prevSignificant(const std::vector<Token>& t, int from) {
  for (int i = from; i >= 0; --i)
    if (!t[i].isTrivia()) return i;
  return -1;
}

std::vector<QString> splitScript(const QString& script) {
  const auto tokens = tokenize(script);
  std::vector<QString> out;
  QString current;
  int depth = 0;
  bool slashTerminated = false;
  bool atStart = true;
  auto flush = [&] {
    if (!current.trimmed().isEmpty()) {
      // Keep only real statements; a chunk of comments alone is dropped.
      bool any = false;
      for (const auto& t : tokenize(current))
        if (!t.isTrivia()) { any = true; break; }
      if (any) out.push_back(current.trimmed());
    }
    current.clear();
    depth = 0;
    slashTerminated = false;
    atStart = true;
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& tok = tokens[i];
    if (atStart && tok.isTrivia()) continue;   // comments between statements belong to none
    if (atStart) {
      atStart = false;
      if (tok.is("BEGIN") || tok.is("DECLARE")) slashTerminated = true;
      if (tok.is("CREATE")) {
        const int a = nextSignificant(tokens, static_cast<int>(i) + 1);
        int b = a;
        if (a >= 0 && (tokens[a].is("OR"))) {  // CREATE OR REPLACE TRIGGER
          const int r = nextSignificant(tokens, a + 1);
          b = r >= 0 ? nextSignificant(tokens, r + 1) : -1;
        }
        if (b >= 0 && (tokens[b].is("TRIGGER") || tokens[b].is("TEMP") || tokens[b].is("TEMPORARY"))) {
          int c = b;
          if (!tokens[b].is("TRIGGER")) c = nextSignificant(tokens, b + 1);
          if (c >= 0 && tokens[c].is("TRIGGER")) slashTerminated = true;
        }
      }
    }
    if (slashTerminated) {
      // A '/' alone on its line ends the unit.
      if (tok.isPunct("/")) {
        const bool lineStart = i == 0 || (tokens[i - 1].kind == Token::Space && tokens[i - 1].text.contains('\n')) ||
                               current.trimmed().isEmpty();
        const bool lineEnd = i + 1 >= tokens.size() ||
                             (tokens[i + 1].kind == Token::Space && tokens[i + 1].text.contains('\n'));
        if (lineStart && lineEnd) {
          flush();
          continue;
        }
      }
      current += tok.text;
      continue;
    }
    if (tok.isPunct("(")) ++depth;
    if (tok.isPunct(")")) --depth;
    if (tok.isPunct(";") && depth <= 0) {
      flush();
      continue;
    }
    current += tok.text;
  }
  flush();
  return out;
}

}  // namespace db
