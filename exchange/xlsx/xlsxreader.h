#pragma once

#include "xls/cellreader.h"

#include <QByteArray>

namespace kelvora {

// Reads the cell texts of an Office Open XML workbook (.xlsx, .xlsm), a zip
// package of XML parts: the worksheets in the workbook's tab order, shared
// strings (rich text runs joined, phonetic guides left out), inline strings,
// numbers as numberText shows them, booleans as TRUE and FALSE, the cached
// results of formulas, and numbers with a date format as dates. Each part's
// unpacked size is checked against the limits before it is unpacked, and
// the XML is parsed as it is unpacked, never held whole.
XlsResult<WorkbookText> readXlsx(const QByteArray& file, const ReadLimits& limits);

}  // namespace kelvora
