#include "clirun.h"
#include "gbk.h"
#include "schooldocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kelvora;
using namespace kelvora::test;
using namespace Qt::StringLiterals;

namespace {

constexpr uid_t kNobody = 65534;

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// The kinds of path a careless or hostile user hands over instead of a file.
enum class Kind { Pipe, Folder, Unreadable };

class CliFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Open to everyone, so that a run without rights still reaches the file
    // it is meant to be refused.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    placeShippedSchool(dir.path());
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  // Puts a thing of `kind` at `at`; false when this machine cannot make it
  // (rights can only be withheld from someone who is not root).
  bool make(Kind kind, const QString& at) {
    QFile::remove(at);
    switch (kind) {
      case Kind::Pipe:
        return ::mkfifo(QFile::encodeName(at).constData(), 0666) == 0;
      case Kind::Folder:
        return QDir().mkdir(at);
      case Kind::Unreadable: {
        QFile file(at);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write("x");
        file.close();
        return QFile::setPermissions(at, QFileDevice::WriteOwner);
      }
    }
    return false;
  }

  // Root reads everything: the unreadable case runs as nobody instead.
  CliOutcome run(Kind kind, const QStringList& arguments) {
    if (kind != Kind::Unreadable || ::geteuid() != 0) return runCli(arguments);
    return runCli(arguments, [] {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
    });
  }

  QTemporaryDir dir;
};

// A pipe, a folder or a file that may not be read, given where a file is
// read: refused at once (a pipe would block the run for ever), named, exit 2.
TEST_F(CliFiles, WhatIsNotARegularFileIsNotRead) {
  const struct {
    const char* what;
    const char* file;  // made of each kind in turn
    QStringList arguments;
  } readers[] = {
      {"a school document", "bad", {u"validate"_s, path(u"bad"_s)}},
      {"an allocation file", "bad",
       {u"from-data"_s, path(u"program"_s), u"--allocation"_s, path(u"bad"_s), u"--out"_s, path(u"out.kelvora"_s)}},
      {"a teacher list", "bad",
       {u"teachers"_s, path(u"school.kelvora"_s), u"--import"_s, path(u"bad"_s), u"--out"_s, path(u"out.kelvora"_s)}},
      {"a data file", "program/kb.dat", {u"from-data"_s, path(u"program"_s), u"--out"_s, path(u"out.kelvora"_s)}},
      {"the school name file", "program/mm.dat",
       {u"from-data"_s, path(u"program"_s), u"--out"_s, path(u"out.kelvora"_s)}},
  };
  const struct {
    Kind kind;
    const char* words;
  } kinds[] = {{Kind::Pipe, "管道"}, {Kind::Folder, "文件夹"}, {Kind::Unreadable, "权限"}};

  for (const auto& reader : readers) {
    const QString file = path(QString::fromUtf8(reader.file));
    const QByteArray kept = bytesOf(file);
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(reader.what) + " that is " + kind.words);
      if (!make(kind.kind, file)) continue;
      const CliOutcome outcome = run(kind.kind, reader.arguments);
      if (outcome.status == 99) {
        GTEST_LOG_(INFO) << "skipped: cannot give up rights here";
        continue;
      }
      EXPECT_EQ(outcome.status, 2) << outcome.err.toStdString();
      EXPECT_TRUE(outcome.err.contains(QFileInfo(file).fileName())) << outcome.err.toStdString();
      EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(kind.words))) << outcome.err.toStdString();
      EXPECT_FALSE(QFileInfo::exists(path(u"out.kelvora"_s)));
    }
    // The next reader finds this one's file as it was.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir(file).removeRecursively();
    QFile::remove(file);
    if (!kept.isEmpty()) {
      QFile restored(file);
      ASSERT_TRUE(restored.open(QIODevice::WriteOnly));
      restored.write(kept);
    }
  }
}

// `schedule --out` replaces a regular file, through a link as well, and
// refuses anything else before the run starts, leaving it as it was.
TEST_F(CliFiles, ScheduleWritesOnlyWhereAFileCanGo) {
  ASSERT_TRUE(QFile::link(u"real.kelvora"_s, path(u"link.kelvora"_s)));
  QFile(path(u"real.kelvora"_s)).open(QIODevice::WriteOnly);
  ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"pipe"_s)).constData(), 0644), 0);
  ASSERT_TRUE(QDir().mkdir(path(u"folder"_s)));
  const bool device = ::mknod(QFile::encodeName(path(u"device"_s)).constData(), S_IFCHR | 0644, makedev(1, 7)) == 0;

  const struct {
    QString out;
    int status;
    const char* message;
  } cases[] = {
      {path(u"new.kelvora"_s), 0, "已写入学校文件"},
      {path(u"link.kelvora"_s), 0, "已写入学校文件"},
      {path(u"pipe"_s), 2, "是管道，不是普通文件"},
      {path(u"folder"_s), 2, "是文件夹，不是普通文件"},
      {path(u"device"_s), 2, "是设备，不是普通文件"},
      {path(u"none/x.kelvora"_s), 2, "文件夹不存在"},
      {QString(), 2, "没有给出文件名"},
  };
  for (const auto& c : cases) {
    if (c.out.endsWith(u"device"_s) && !device) continue;
    SCOPED_TRACE(c.out.toStdString());
    const mode_t before = modeOf(c.out);
    const CliOutcome outcome =
        runCli({u"schedule"_s, path(u"school.kelvora"_s), u"--seed"_s, u"1"_s, u"--out"_s, c.out});
    EXPECT_EQ(outcome.status, c.status) << outcome.err.toStdString();
    EXPECT_TRUE((outcome.out + outcome.err).contains(QString::fromUtf8(c.message)))
        << outcome.out.toStdString() << outcome.err.toStdString();
    if (c.status == 0) {
      EXPECT_TRUE(loadSchoolDocument(c.out).document);
    } else {
      EXPECT_FALSE(outcome.out.contains(u"正在排课"_s)) << "refused only after the run";
      EXPECT_EQ(modeOf(c.out), before);
    }
  }
  EXPECT_TRUE(QFileInfo(path(u"link.kelvora"_s)).isSymLink());
  EXPECT_TRUE(loadSchoolDocument(path(u"real.kelvora"_s)).document);
}

// from-data never writes over the folder it reads, and a name too long for a
// document is cut so that what it writes opens again.
TEST_F(CliFiles, FromDataWritesADocumentThatOpens) {
  const QByteArray kb = bytesOf(path(u"program/kb.dat"_s));
  ASSERT_TRUE(QFile::link(path(u"program/kb.dat"_s), path(u"kb-link"_s)));
  for (const QString& out : {path(u"program/kb.dat"_s), path(u"kb-link"_s)}) {
    const CliOutcome outcome = runCli({u"from-data"_s, path(u"program"_s), u"--out"_s, out});
    EXPECT_EQ(outcome.status, 2) << out.toStdString();
    EXPECT_TRUE(outcome.err.contains(u"不能是程序文件夹自己的数据文件"_s)) << outcome.err.toStdString();
  }
  EXPECT_EQ(bytesOf(path(u"program/kb.dat"_s)), kb);

  // mm.dat holds GBK text on one line; 1500 characters, the last one two
  // bytes, are more than a document takes.
  QFile name(path(u"program/mm.dat"_s));
  ASSERT_TRUE(name.open(QIODevice::WriteOnly));
  name.write(toGbk(QString(1500, u'校')) + "\r\n");
  name.close();
  const CliOutcome outcome = runCli({u"from-data"_s, path(u"program"_s), u"--out"_s, path(u"long.kelvora"_s)});
  EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
  EXPECT_TRUE(outcome.out.contains(u"学校名称过长（1500 个字符），已截为前 1000 个字符"_s)) << outcome.out.toStdString();
  const SchoolDocumentResult opened = loadSchoolDocument(path(u"long.kelvora"_s));
  ASSERT_TRUE(opened.document) << opened.error.toStdString();
  EXPECT_EQ(opened.document->schoolName.size(), kMaxDocumentTextLength);
}

}  // namespace
