#include "allocationfile.h"

#include <QFile>

namespace kelvora {

std::optional<AssignmentTable> AllocationFile::read(const QString& path, QString* error) {
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("文件错误");
    return std::nullopt;
  }
  QByteArray bytes = file.read(kSize);
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("文件错误");
    return std::nullopt;
  }
  bytes.resize(kSize, '\0');
  AssignmentTable table{};
  for (int c = 0; c < kClassRows; ++c)
    for (int s = 0; s < kSubjects; ++s) table[s][c] = static_cast<std::uint8_t>(bytes[kSubjects * c + s]);
  return table;
}

bool AllocationFile::write(const QString& path, const AssignmentTable& table) {
  QByteArray bytes(kSize, '\0');
  for (int c = 0; c < kClassRows; ++c)
    for (int s = 0; s < kSubjects; ++s) bytes[kSubjects * c + s] = static_cast<char>(table[s][c]);
  // No truncation: a longer file keeps what lies past the table.
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  const bool written = file.write(bytes) == bytes.size();
  return file.flush() && written;
}

}  // namespace kelvora
