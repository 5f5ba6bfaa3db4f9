/*
 * Reads and writes the teaching assignment as a flat block of bytes, one teacher number per class
 * and subject. Both directions use the same index, kSubjects * c + s, and must keep it in step.
 */
#include "allocationfile.h"

#include "regularfile.h"

#include <QFile>

namespace kelvora {

std::optional<AssignmentTable> AllocationFile::read(const QString& path, QString* error) {
  QFile file;
  const ReadOpenResult opened = openRegularFile(file, path);
  if (opened.outcome != ReadOpen::Opened) {
    // A missing file gets the program's usual words; a pipe, a folder or a
    // file without rights says which.
    if (error) *error = opened.outcome == ReadOpen::Missing ? QStringLiteral("文件错误") : opened.message;
    return std::nullopt;
  }
  // Reads at most kSize bytes, so a longer file is not loaded whole.
  QByteArray bytes = file.read(kSize);
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("文件错误");
    return std::nullopt;
  }
  // Fills a short file with zeros, so the loop below can index every position.
  bytes.resize(kSize, '\0');
  AssignmentTable table{};
  // The file runs class by class while the table is indexed by subject first: byte 67 is subject 3
  // of class 2.
  for (int c = 0; c < kClassRows; ++c)
    for (int s = 0; s < kSubjects; ++s) table[s][c] = static_cast<std::uint8_t>(bytes[kSubjects * c + s]);
  return table;
}

bool AllocationFile::write(const QString& path, const AssignmentTable& table, QString* error) {
  QByteArray bytes(kSize, '\0');
  for (int c = 0; c < kClassRows; ++c)
    for (int s = 0; s < kSubjects; ++s) bytes[kSubjects * c + s] = static_cast<char>(table[s][c]);
  const QString problem = replaceFile(path, bytes);
  if (error) *error = problem;
  return problem.isEmpty();
}

std::vector<int> AllocationFile::teachersInFileOrder(const AssignmentTable& table) {
  std::vector<int> order;
  // One flag for each value a byte can hold, so any table entry is a valid index.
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
