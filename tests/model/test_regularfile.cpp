#include "regularfile.h"
#include "schooldocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kelvora;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }

// A character device like /dev/null; only root may make one.
bool makeDevice(const QString& path) {
  return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0644, makedev(1, 3)) == 0;
}

mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

struct Place {
  const char* what;
  std::function<bool(const QString& dir)> make;  // false: cannot be made here, the case is skipped
  const char* name;                               // what is written, inside the folder
  const char* refusal;                            // a piece of the message; empty: written
};

const std::vector<Place>& places() {
  static const std::vector<Place> all = {
      {"a regular file", [](const QString& d) { put(d + u"/t"_s, "old"); return true; }, "t", ""},
      {"nothing yet", [](const QString&) { return true; }, "t", ""},
      {"a link to a file",
       [](const QString& d) {
         put(d + u"/real"_s, "old");
         return QFile::link(u"real"_s, d + u"/t"_s);
       },
       "t", ""},
      {"a device", [](const QString& d) { return makeDevice(d + u"/t"_s); }, "t", "是设备"},
      {"a pipe", [](const QString& d) { return makeFifo(d + u"/t"_s); }, "t", "是管道"},
      {"a folder", [](const QString& d) { return QDir(d).mkdir(u"t"_s); }, "t", "是文件夹"},
      {"a link to a pipe",
       [](const QString& d) { return makeFifo(d + u"/p"_s) && QFile::link(u"p"_s, d + u"/t"_s); }, "t", "是管道"},
      {"a missing folder", [](const QString&) { return true; }, "none/t", "文件夹不存在"},
      // Written through, it would make a file wherever the link points.
      {"a link to nothing",
       [](const QString& d) { return QFile::link(u"gone/x"_s, d + u"/t"_s); }, "t", "不存在"},
      {"a link to a link to nothing",
       [](const QString& d) {
         return QFile::link(u"gone"_s, d + u"/u"_s) && QFile::link(u"u"_s, d + u"/t"_s);
       },
       "t", "不存在"},
      {"a link to nothing, named by its full path",
       [](const QString& d) { return QFile::link(d + u"/x"_s, d + u"/t"_s); }, "t", "不存在"},
      {"an empty name", [](const QString&) { return true; }, "", "没有给出文件名"},
  };
  return all;
}

}  // namespace

// A write replaces a regular file (through a link as well) and nothing else;
// what stood there stays as it was, and no temporary file is left beside it.
TEST(RegularFile, WritesReplaceOnlyRegularFiles) {
  for (const Place& place : places()) {
    SCOPED_TRACE(place.what);
    QTemporaryDir dir;
    if (!place.make(dir.path())) {
      GTEST_LOG_(INFO) << "skipped: cannot make " << place.what << " here";
      continue;
    }
    const QString target = place.name[0] ? dir.filePath(QString::fromUtf8(place.name)) : QString();
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    const mode_t modeBefore = modeOf(target);
    const QString refusal = QString::fromUtf8(place.refusal);

    EXPECT_EQ(replaceTargetProblem(target).isEmpty(), refusal.isEmpty());
    const QString result = replaceFile(target, "new");
    if (refusal.isEmpty()) {
      EXPECT_EQ(result, QString());
      EXPECT_EQ(bytesOf(target), "new");
      EXPECT_EQ(S_IFMT & modeOf(target), S_IFMT & (modeBefore ? modeBefore : S_IFREG)) << "a link stays a link";
    } else {
      EXPECT_TRUE(result.contains(refusal)) << result.toStdString();
      EXPECT_EQ(modeOf(target), modeBefore);
    }
    QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    if (refusal.isEmpty() && !before.contains(u"t"_s)) after.removeAll(u"t"_s);
    EXPECT_EQ(after, before);
  }
}

TEST(RegularFile, ReplacingKeepsRightsAndClearsOurLeftovers) {
  QTemporaryDir dir;
  const QString target = dir.filePath(u"F.kelvora"_s);
  put(target, "old");
  ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
  // What a write stopped by a crash leaves, and names that only look alike.
  const QStringList ours = {u"F.kelvora.kelvora-a1b2c3"_s, u"F.kelvora.kelvora-zzzzzz"_s};
  const QStringList others = {u"F.kelvora.kelvora-ABCDEF"_s, u"F.kelvora.kelvora-a1b2c"_s,
                              u"G.kelvora.kelvora-a1b2c3"_s, u"F.kelvora.bak"_s};
  for (const QString& name : ours + others) put(dir.filePath(name), "x");

  ASSERT_EQ(replaceFile(target, "new"), QString());
  EXPECT_EQ(bytesOf(target), "new");
  EXPECT_EQ(modeOf(target) & 0777, 0640u);
  QStringList expected = others;
  expected << u"F.kelvora"_s;
  expected.sort();
  QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  left.sort();
  EXPECT_EQ(left, expected);
}

// Reading opens regular files only, and a pipe is refused at once instead of
// waiting for a writer.
TEST(RegularFile, ReadsOpenOnlyRegularFiles) {
  QTemporaryDir dir;
  const QString d = dir.path();
  put(d + u"/file"_s, "text");
  ASSERT_TRUE(QFile::link(u"file"_s, d + u"/link"_s));
  ASSERT_TRUE(makeFifo(d + u"/pipe"_s));
  ASSERT_TRUE(QDir(d).mkdir(u"folder"_s));
  const bool device = makeDevice(d + u"/device"_s);
  const struct {
    const char* name;
    ReadOpen outcome;
    const char* message;
  } cases[] = {
      {"file", ReadOpen::Opened, ""},
      {"link", ReadOpen::Opened, ""},
      {"pipe", ReadOpen::NotRegular, "是管道，不是普通文件"},
      {"folder", ReadOpen::NotRegular, "是文件夹，不是普通文件"},
      {"device", ReadOpen::NotRegular, "是设备，不是普通文件"},
      {"none", ReadOpen::Missing, "文件不存在"},
  };
  for (const auto& c : cases) {
    if (QByteArray(c.name) == "device" && !device) continue;
    QFile file;
    const ReadOpenResult result = openRegularFile(file, d + u'/' + QString::fromUtf8(c.name));
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.message))) << c.name << result.message.toStdString();
    EXPECT_EQ(file.isOpen(), c.outcome == ReadOpen::Opened) << c.name;
    if (file.isOpen()) {
      EXPECT_EQ(file.readAll(), "text");
    }
  }

  if (::geteuid() == 0) return;  // root reads whatever the rights say
  ASSERT_TRUE(QFile::setPermissions(d + u"/file"_s, QFileDevice::WriteOwner));
  QFile file;
  EXPECT_EQ(openRegularFile(file, d + u"/file"_s).outcome, ReadOpen::Unreadable);
}

// A write cut by the file-size limit fails with a reason naming the file;
// the old content stays whole and no temporary file is left beside it.
TEST(RegularFile, AWriteCutByTheFileSizeLimitFailsCleanly) {
  keepRunningPastFileSizeLimit();
  QTemporaryDir dir;
  const QString target = dir.filePath(u"F.kelvora"_s);
  put(target, "old");
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const struct rlimit before = limit;
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const QString result = replaceFile(target, QByteArray(64 * 1024, 'x'));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_EQ(result, u"未能写入“"_s + target + u"”：文件超过了系统允许的大小。"_s);
  EXPECT_EQ(bytesOf(target), "old");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"F.kelvora"_s});
}

TEST(RegularFile, DocumentTextIsCutBetweenCharacters) {
  const QString fits(kMaxDocumentTextLength, u'校');
  EXPECT_EQ(fitDocumentText(fits), fits);
  EXPECT_EQ(fitDocumentText(fits + u'x'), fits);
  // A character outside the basic plane across the limit goes whole.
  const QString wide = QString(kMaxDocumentTextLength - 1, u'校') + QString::fromUtf8("𠀀");
  EXPECT_EQ(fitDocumentText(wide), wide.left(kMaxDocumentTextLength - 1));
}
