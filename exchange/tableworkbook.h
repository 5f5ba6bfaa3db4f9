#pragma once

#include "xls/xlsresult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace kelvora {

// A one-sheet .xls workbook holding a table: the first row is the headings
// (bold, centred), each further row one line of text cells, all boxed, the
// headings repeated on every printed page. `widths` gives each column's
// width in characters (columns past its end take the last width).
XlsResult<QByteArray> tableWorkbook(const QString& sheetName, const std::vector<QStringList>& rows,
                                    const std::vector<double>& widths);

// Writes such a workbook to `path`, checked first and replaced whole. An
// error message in Chinese, empty on success.
QString writeTableWorkbook(const QString& path, const QString& sheetName, const std::vector<QStringList>& rows,
                           const std::vector<double>& widths);

}  // namespace kelvora
