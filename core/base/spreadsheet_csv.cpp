/*
 * Joins all cells, each passed through Field, into one string that is encoded once at the end.
 */
#include "core/base/spreadsheet_csv.h"

namespace {

QString Field(QString text) {
  static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
  // The apostrophe goes in before the quoting test so that it lands inside the quotes: =A;B
  // becomes "'=A;B".
  if (!text.isEmpty() && kFormulaStarts.contains(text.front())) text.prepend(u'\'');
  static const QString kNeedQuotes = QStringLiteral(";\"\r\n");
  for (const QChar c : text) {
    if (kNeedQuotes.contains(c)) {
      text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
      return u'"' + text + u'"';
    }
  }
  return text;
}

}  // namespace

QByteArray SpreadsheetCsv(const std::vector<QStringList>& rows) {
  QString text;
  for (const QStringList& row : rows) {
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (i > 0) text += u';';
      text += Field(row[i]);
    }
    text += QStringLiteral("\r\n");
  }
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
