#pragma once

#include "xlsresult.h"

#include <QByteArray>
#include <QString>

namespace kelvora {

// The bytes of a workbook file, read whole; files past 256 MiB are refused
// rather than read into memory.
XlsResult<QByteArray> readWorkbookFile(const QString& path);

}  // namespace kelvora
