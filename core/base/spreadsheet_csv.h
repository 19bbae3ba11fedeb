// A table as a CSV file that a spreadsheet set up for Russian opens as it is, column by column.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// The rows in order, each a list of fields: UTF-8 with a byte-order mark (without it a
// spreadsheet reads the file in the system's code page), ';' between fields (the Russian list
// separator: ',' is the decimal comma there), CR LF after every row. A field that holds ';',
// '"', CR or LF is quoted, its quotes doubled (RFC 4180). A field that begins with '=', '+', '-',
// '@', a tab or CR gets a leading "'": a spreadsheet would run it as a formula, and a player's
// name is anything the player typed.
QByteArray SpreadsheetCsv(const std::vector<QStringList>& rows);
