// Allocation files: the 13,312-byte class-major table on disk.
#include "allocationfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Every cell different from its neighbours, unused classes and subjects too.
AssignmentTable patterned() {
  AssignmentTable table{};
  for (int s = 0; s < kSubjects; ++s)
    for (int c = 0; c < kClassRows; ++c) table[s][c] = std::uint8_t((7 * c + 3 * s + 1) % 256);
  return table;
}

}  // namespace

TEST(AllocationFile, SavedTableIsClassMajorAndLoadsBackWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("分配.mkl"));
  const AssignmentTable table = patterned();
  ASSERT_TRUE(AllocationFile::write(path, table));
  const QByteArray bytes = bytesOf(path);
  ASSERT_EQ(bytes.size(), 13312);
  // Teacher of subject 5 in class 400 at 32 x 400 + 5.
  EXPECT_EQ(std::uint8_t(bytes[32 * 400 + 5]), table[5][400]);
  EXPECT_EQ(std::uint8_t(bytes[31]), table[31][0]);
  const auto loaded = AllocationFile::read(path);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(*loaded == table);
}

TEST(AllocationFile, SavingOverALongerFileLeavesExactlyTheTable) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("old.mkl"));
  writeBytes(path, QByteArray(20000, '\x7f'));
  ASSERT_TRUE(AllocationFile::write(path, patterned()));
  EXPECT_EQ(bytesOf(path).size(), 13312);
  EXPECT_TRUE(*AllocationFile::read(path) == patterned());
}

TEST(AllocationFile, AFailedSaveWritesNothing) {
  QTemporaryDir dir;
  QString why;
  EXPECT_FALSE(AllocationFile::write(dir.filePath(QStringLiteral("no/such/folder/a.mkl")), patterned(), &why));
  EXPECT_FALSE(why.isEmpty());
  // A folder in the file's place stays a folder.
  const QString taken = dir.filePath(QStringLiteral("taken.mkl"));
  ASSERT_TRUE(QDir().mkdir(taken));
  EXPECT_FALSE(AllocationFile::write(taken, patterned()));
  EXPECT_TRUE(QFileInfo(taken).isDir());
}

TEST(AllocationFile, ShortLongMissingAndUnreadableFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("short.mkl"));
  // Class 1 subject 2 is at offset 34; the file ends inside class 2.
  QByteArray bytes(70, '\0');
  bytes[34] = 9;
  writeBytes(path, bytes + QByteArray(1, '\x05'));
  auto table = AllocationFile::read(path);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ((*table)[2][1], 9);
  EXPECT_EQ((*table)[6][2], 5);
  EXPECT_EQ((*table)[7][2], 0);
  EXPECT_EQ((*table)[31][415], 0);

  // Bytes past the table are not part of it.
  writeBytes(path, QByteArray(13312, '\x01') + QByteArray(100, '\x02'));
  table = AllocationFile::read(path);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ((*table)[31][415], 1);

  // A missing file has the usual words; a folder says what it is.
  QString error;
  EXPECT_FALSE(AllocationFile::read(dir.filePath(QStringLiteral("missing.mkl")), &error).has_value());
  EXPECT_EQ(error, QStringLiteral("文件错误"));
  EXPECT_FALSE(AllocationFile::read(dir.path(), &error).has_value());
  EXPECT_TRUE(error.contains(QStringLiteral("是文件夹，不是普通文件"))) << error.toStdString();
}

TEST(AllocationFile, TeachersInTheOrderTheFileNamesThem) {
  AssignmentTable table{};
  table[20][0] = 12;  // class 0 comes first, whatever the subject
  table[3][1] = 3;
  table[1][1] = 12;
  table[4][415] = 200;
  EXPECT_EQ(AllocationFile::teachersInFileOrder(table), (std::vector<int>{0, 12, 3, 200}));
}
