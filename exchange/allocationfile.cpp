#include "allocationfile.h"

#include <QFile>
#include <QSaveFile>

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

bool AllocationFile::write(const QString& path, const AssignmentTable& table, QString* error) {
  QByteArray bytes(kSize, '\0');
  for (int c = 0; c < kClassRows; ++c)
    for (int s = 0; s < kSubjects; ++s) bytes[kSubjects * c + s] = static_cast<char>(table[s][c]);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

std::vector<int> AllocationFile::teachersInFileOrder(const AssignmentTable& table) {
  std::vector<int> order;
  std::array<bool, 256> seen{};
  for (int c = 0; c < kClassRows; ++c)
    for (int s = 0; s < kSubjects; ++s) {
      const int t = table[s][c];
      if (seen[std::size_t(t)]) continue;
      seen[std::size_t(t)] = true;
      order.push_back(t);
    }
  return order;
}

}  // namespace kelvora
