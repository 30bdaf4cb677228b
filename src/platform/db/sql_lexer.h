#pragma once
// Tokenizer for Oracle-flavoured SQL and PL/SQL blocks. Every character of the input belongs to
// exactly one token, so joining the token texts gives the input back.
#include <QString>
#include <vector>

namespace db {

struct Token {
  enum Kind { Space, Comment, String, QuotedIdent, Ident, Number, Param, Punct, End };
  Kind kind;
  QString text;
  bool isTrivia() const { return kind == Space || kind == Comment; }
  bool is(const char* word) const;        // unquoted identifier or keyword, case-insensitive
  bool isPunct(const char* p) const { return kind == Punct && text == QLatin1String(p); }
};

std::vector<Token> tokenize(const QString& sql);

// Index of the next / previous token that is not trivia, or -1.
int nextSignificant(const std::vector<Token>& t, int from);
int prevSignificant(const std::vector<Token>& t, int from);

// Splits a script into statements. A statement ends with ';' at nesting depth 0; a statement
// that starts with BEGIN, DECLARE or CREATE TRIGGER ends at a line holding only '/'. Empty
// statements are dropped; a trailing ';' is not part of a plain statement.
std::vector<QString> splitScript(const QString& script);

}  // namespace db
