/*
 * Loads a workbook file whole, after checking its kind and its size, and maps each way that can
 * fail to an error code.
 */
#include "workbookfile.h"

#include "regularfile.h"

#include <QFile>

namespace kelvora {

namespace {
constexpr qint64 kMaxFileSize = 256ll * 1024 * 1024;
}

XlsResult<QByteArray> readWorkbookFile(const QString& path) {
  QFile file;
  const ReadOpenResult opened = openRegularFile(file, path);
  if (opened.outcome == ReadOpen::NotRegular) return xlsFailure(XlsError::NotRegularFile, opened.message);
  if (opened.outcome != ReadOpen::Opened) return xlsFailure(XlsError::CannotRead, opened.reason);
  // Checked before readAll, so an oversized file costs no memory; exactly 256 MiB still passes.
  if (file.size() > kMaxFileSize) return xlsFailure(XlsError::TooLarge, QStringLiteral("file is too large"));
  QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return xlsFailure(XlsError::CannotRead, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  return data;
}

}  // namespace kelvora
