// Every command of kelvora-cli against hostile places to write and hostile
// things to read: links to nothing, pipes, folders, files where folders
// belong, a file-size limit. Each case checks the exit status, the message,
// that nothing was made or replaced besides what the command is for, and
// that no temporary file or folder is left behind.
#include "allocationfile.h"
#include "clirun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kelvora;
using namespace kelvora::test;
using namespace Qt::StringLiterals;

namespace {

// Drives `kelvora-cli` with prepared targets and sources and judges it by the state of the whole
// folder. The suite schedules the sample once; each test then gets a fresh folder with copies of
// what it needs. The refusal cases follow one order: prepare the path, take a snapshot, run the
// command, take another and compare, so that the prepared path itself does not count as a change.
// This reader gives empty bytes for a file it cannot open, the same as for an empty file.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders and replaces old contents. A failed ASSERT here ends only this
// helper; the test that called it goes on.
void put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Every entry under `folder`: relative path to what it is (a pipe, a link
// and where it leads, a folder, or the file's bytes).
std::map<QString, QByteArray> snapshot(const QString& folder) {
  std::map<QString, QByteArray> entries;
  // Hidden lets dot-named temporary files be seen, and System brings in pipes, devices and links
  // to nothing. Links to folders are listed but not entered, as following them is not asked for.
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = QDir(folder).relativeFilePath(path);
    // `lstat` describes the link itself; `stat` would follow it and fail on one that leads
    // nowhere.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    if (S_ISLNK(st.st_mode)) {
      entries[relative] = "link to " + QFile::encodeName(QFileInfo(path).symLinkTarget());
    } else if (S_ISDIR(st.st_mode)) {
      // The slash keeps a folder apart from an empty file of the same name, as both have empty
      // bytes.
      entries[relative + u'/'] = {};
    } else if (!S_ISREG(st.st_mode)) {
      // Only the type is kept, and the entry is not opened: reading a pipe that has no writer
      // would block the test.
      entries[relative] = "special " + QByteArray::number(st.st_mode & S_IFMT);
    } else {
      entries[relative] = bytesOf(path);
    }
  }
  return entries;
}

// Contents under 40 bytes are printed with the name; longer ones, such as workbooks, appear by
// name only to keep a failure readable.
std::string shown(const std::map<QString, QByteArray>& entries) {
  std::string out;
  for (const auto& [name, bytes] : entries) out += name.toStdString() + (bytes.size() < 40 ? " = " + bytes.toStdString() : "") + "\n";
  return out;
}

// Writes of regular files past 4 KiB fail in the child (ulimit -f 4).
void smallFileSizeLimit() {
  // Both the soft and the hard limit are set, in the child alone, so the test process can still
  // write its own files.
  struct rlimit limit {4096, 4096};
  // `_exit` leaves at once, without running exit handlers or flushing buffers inherited from the
  // test process. 99 is none of the statuses the cases expect, so a limit that cannot be set does
  // not pass unnoticed.
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(99);
}

// Scheduling is done once per suite and its result copied into each test's own folder, so tests
// can spoil their files without affecting one another. The two empty folders have fixed roles:
// `out` holds the targets, `outside` is where links lead.
class CliTargets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Held by pointer so that the folder is made and removed with the suite, not with the
    // program's static objects.
    shared = new QTemporaryDir;
    const QDir data(QStringLiteral(KELVORA_SOURCE_DIR "/data"));
    scheduled = shared->filePath(u"done.kelvora"_s);
    const CliOutcome outcome =
        runCli({u"schedule"_s, data.filePath(u"sample.kelvora"_s), u"--seed"_s, u"1"_s, u"--out"_s, scheduled});
    ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }

  void SetUp() override {
    placeShippedSchool(dir.path());
    QFile::copy(QStringLiteral(KELVORA_SOURCE_DIR "/data/teachers-sample.xls"), path(u"teachers.xls"_s));
    QFile::copy(scheduled, path(u"done.kelvora"_s));
    QDir().mkpath(path(u"outside"_s));
    QDir().mkpath(path(u"out"_s));
  }

 public:
  // Public because the lambdas in the writer table are not members of the fixture, yet build their
  // arguments from its paths.
  QString path(const QString& name) const { return dir.filePath(name); }

 protected:
  static inline QTemporaryDir* shared = nullptr;
  static inline QString scheduled;
  QTemporaryDir dir;
};

// The commands that write one file, with the target put last.
struct Writer {
  const char* what;
  // A function, not a finished list, because the temporary paths exist only once a test is
  // running.
  std::function<QStringList(const CliTargets&, const QString& target)> arguments;
};

// One way of preparing the place to write, with the result expected of the command. `make` runs
// before the snapshot.
struct Target {
  const char* what;
  std::function<bool(const QString& at, const QString& root)> make;  // false: cannot be made here
  // 0 also steers the checks in the writer test: it is taken to mean a write through a link to
  // `outside/real`.
  int status;
  QStringList words;       // each in the message (stderr, or stdout on success)
  bool fileSizeLimit = false;
};

// Each writer meets each target, 4 × 10 = 40 combinations. The writers' other arguments are sound,
// so a refusal comes from the target.
TEST_F(CliTargets, EveryWriterRefusesHostileTargetsAndLeavesNothingBehind) {
  const Writer writers[] = {
      {"schedule --out",
       [](const CliTargets& t, const QString& target) {
         return QStringList{u"schedule"_s, t.path(u"school.kelvora"_s), u"--seed"_s, u"1"_s, u"--out"_s, target};
       }},
      {"from-data --out",
       [](const CliTargets& t, const QString& target) {
         return QStringList{u"from-data"_s, t.path(u"program"_s), u"--allocation"_s, t.path(u"school.mkl"_s),
                            u"--out"_s, target};
       }},
      {"teachers --out",
       [](const CliTargets& t, const QString& target) {
         return QStringList{u"teachers"_s, t.path(u"school.kelvora"_s), u"--import"_s, t.path(u"teachers.xls"_s),
                            u"--out"_s, target};
       }},
      {"print --to",
       [](const CliTargets& t, const QString& target) {
         // Printing needs a timetable, hence the scheduled copy and not `school.kelvora`.
         return QStringList{u"print"_s, t.path(u"done.kelvora"_s), u"--classes"_s, u"--to"_s, target};
       }},
  };
  // Status 2 is a target refused for what it is; status 1 is an acceptable target whose writing
  // then fails.
  const Target targets[] = {
      {"a link to nothing in a folder that is there",
       [](const QString& at, const QString& root) { return QFile::link(root + u"/outside/made"_s, at); }, 2,
       {u"符号链接"_s, u"outside/made"_s, u"不存在"_s}},
      {"a link to nothing in a folder that is not",
       [](const QString& at, const QString&) { return QFile::link(u"../gone/made"_s, at); }, 2,
       {u"符号链接"_s, u"不存在"_s}},
      {"a link to a link to nothing",
       [](const QString& at, const QString& root) {
         // A relative link is resolved from its own folder: `target` leads to `out/hop`, which
         // leads to the absent `outside/made`. Looking one step ahead would find a link that
         // exists.
         return QFile::link(root + u"/outside/made"_s, root + u"/out/hop"_s) && QFile::link(u"hop"_s, at);
       },
       2, {u"符号链接"_s, u"不存在"_s}},
      {"a link to a regular file",
       [](const QString& at, const QString& root) {
         // Known old bytes, so that a later comparison can tell whether the real file was
         // rewritten.
         put(root + u"/outside/real"_s, "old");
         return QFile::link(root + u"/outside/real"_s, at);
       },
       0, {}},
      {"a pipe", [](const QString& at, const QString&) { return ::mkfifo(QFile::encodeName(at).constData(), 0644) == 0; },
       2, {u"是管道，不是普通文件"_s}},
      {"a folder", [](const QString& at, const QString&) { return QDir().mkdir(at); }, 2, {u"是文件夹，不是普通文件"_s}},
      {"a device",
       [](const QString& at, const QString&) {
         // Making a device node normally takes root's rights; without them this gives false and
         // the case is skipped.
         return ::mknod(QFile::encodeName(at).constData(), S_IFCHR | 0644, makedev(1, 7)) == 0;
       },
       2, {u"是设备，不是普通文件"_s}},
      {"a file in a folder that is not there",
       [](const QString&, const QString&) { return true; }, 2, {u"文件夹不存在"_s}},
      {"a new file under a file-size limit", [](const QString&, const QString&) { return true; }, 1,
       {u"超过了系统允许的大小"_s}, true},
      {"an old file under a file-size limit",
       [](const QString& at, const QString&) {
         // The old contents are part of the snapshot, so a failed write that had already emptied
         // or cut the file would be seen.
         put(at, "old");
         return true;
       },
       1, {u"超过了系统允许的大小"_s}, true},
  };
  for (const Writer& writer : writers) {
    for (const Target& target : targets) {
      SCOPED_TRACE(std::string(writer.what) + " to " + target.what);
      // The path is chosen by the wording of the description, so rewording that entry in the table
      // would change what is tested.
      const bool inMissingFolder = QByteArray(target.what).startsWith("a file in a folder");
      const QString at = inMissingFolder ? path(u"out/none/target"_s) : path(u"out/target"_s);
      if (!target.make(at, dir.path())) {
        GTEST_LOG_(INFO) << "skipped: cannot make " << target.what << " here";
        continue;
      }
      const auto before = snapshot(dir.path());
      const CliOutcome outcome =
          runCli(writer.arguments(*this, at), target.fileSizeLimit ? smallFileSizeLimit : std::function<void()>{});
      // Both streams are searched, since refusals and success messages may go to different ones.
      const QString said = outcome.err + outcome.out;
      EXPECT_EQ(outcome.status, target.status) << said.toStdString();
      for (const QString& word : target.words) EXPECT_TRUE(said.contains(word)) << said.toStdString();
      auto after = snapshot(dir.path());
      if (target.status == 0) {
        // Written through the link; the link stays a link.
        EXPECT_TRUE(QFileInfo(at).isSymLink());
        // The write has to land in the file the link leads to.
        EXPECT_NE(bytesOf(path(u"outside/real"_s)), "old");
        // The one permitted change is undone in the copy, so that the comparison below still
        // catches any other entry added, removed or altered.
        after[u"outside/real"_s] = before.at(u"outside/real"_s);
      } else {
        // Named, and nothing made or replaced, no temporary file left.
        EXPECT_TRUE(said.contains(QFileInfo(at).fileName()) || said.contains(QFileInfo(at).path()))
            << said.toStdString();
        EXPECT_FALSE(said.contains(u"已写入学校文件"_s));
      }
      EXPECT_EQ(after, before) << "before:\n" << shown(before) << "after:\n" << shown(after);
      // The next target finds a clean place.
      QDir(path(u"out"_s)).removeRecursively();
      QDir(path(u"outside"_s)).removeRecursively();
      // No target creates this folder, but a command that followed the relative link and made it
      // would otherwise disturb the cases after it.
      QDir(path(u"gone"_s)).removeRecursively();
      QDir().mkpath(path(u"out"_s));
      QDir().mkpath(path(u"outside"_s));
    }
  }
}

// export writes into a folder: a link to a folder is used, anything else
// that is not a folder is refused, and a failed export takes away the
// folders it made.
TEST_F(CliTargets, ExportWritesOnlyIntoFolders) {
  // Under the size limit the folder is acceptable and the workbook cannot be written, so the
  // status is 1. The two limit cases differ in what must remain: a folder the command made has to
  // go, one that was there has to stay.
  const Target targets[] = {
      {"a link to nothing",
       [](const QString& at, const QString& root) { return QFile::link(root + u"/outside/made"_s, at); }, 2,
       {u"符号链接"_s, u"不存在"_s}},
      {"a folder below a link to nothing",
       [](const QString& at, const QString& root) {
         // The link is put at the parent, `out/dangling`, so the requested `sub` would have to be
         // created beneath something that leads nowhere.
         return QFile::link(root + u"/outside/gone"_s, QFileInfo(at).path());
       },
       2, {u"无法建立导出文件夹"_s}},
      {"a pipe", [](const QString& at, const QString&) { return ::mkfifo(QFile::encodeName(at).constData(), 0644) == 0; },
       2, {u"是管道，不是文件夹"_s}},
      {"a regular file",
       [](const QString& at, const QString&) {
         put(at, "a file");
         return true;
       },
       2, {u"是普通文件，不是文件夹"_s}},
      {"a new folder under a file-size limit", [](const QString&, const QString&) { return true; }, 1,
       {u"总课表.xls"_s, u"没有写出"_s}, true},
      {"a folder that is there, under a file-size limit",
       [](const QString& at, const QString&) { return QDir().mkpath(at); }, 1, {u"总课表.xls"_s}, true},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.what);
    const bool belowLink = QByteArray(target.what).contains("below a link");
    const QString at = belowLink ? path(u"out/dangling/sub"_s) : path(u"out/target"_s);
    // Nothing in this table needs special rights, so a target that cannot be made is a failure and
    // not a skip.
    ASSERT_TRUE(target.make(at, dir.path()));
    const auto before = snapshot(dir.path());
    const CliOutcome outcome = runCli({u"export"_s, path(u"done.kelvora"_s), u"--to"_s, at},
                                      target.fileSizeLimit ? smallFileSizeLimit : std::function<void()>{});
    const QString said = outcome.err + outcome.out;
    EXPECT_EQ(outcome.status, target.status) << said.toStdString();
    for (const QString& word : target.words) EXPECT_TRUE(said.contains(word)) << said.toStdString();
    const auto after = snapshot(dir.path());
    // All cases in this table are failures, so the folder has to match exactly, with no exception
    // for a good write.
    EXPECT_EQ(after, before) << "before:\n" << shown(before) << "after:\n" << shown(after);
    QDir(path(u"out"_s)).removeRecursively();
    QDir(path(u"outside"_s)).removeRecursively();
    QDir().mkpath(path(u"out"_s));
    QDir().mkpath(path(u"outside"_s));
  }

  // A link to a folder is written through.
  ASSERT_TRUE(QFile::link(path(u"outside"_s), path(u"out/link"_s)));
  const CliOutcome outcome = runCli({u"export"_s, path(u"done.kelvora"_s), u"--to"_s, path(u"out/link"_s)});
  EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
  EXPECT_TRUE(QFileInfo(path(u"out/link"_s)).isSymLink());
  // `outside` was emptied after the last case, so the single export folder found there was written
  // through the link.
  EXPECT_EQ(QDir(path(u"outside/课程表"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

// from-data reads a folder: anything else is "不是文件夹", and a link to
// nothing is named as such.
TEST_F(CliTargets, FromDataReadsOnlyAFolder) {
  // Without the rights to make a device node, only that case is left out below.
  const bool device = ::mknod(QFile::encodeName(path(u"device"_s)).constData(), S_IFCHR | 0644, makedev(1, 3)) == 0;
  put(path(u"file"_s), "x");
  ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"pipe"_s)).constData(), 0644), 0);
  // `gone` is never created, and neither is `missing` in the table; one is a link to nothing, the
  // other no entry at all.
  ASSERT_TRUE(QFile::link(path(u"gone"_s), path(u"dangling"_s)));
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"file", "是普通文件，不是文件夹"}, {"pipe", "是管道，不是文件夹"}, {"device", "是设备，不是文件夹"},
      {"dangling", "是符号链接，它指向的"}, {"missing", "文件夹不存在"},
  };
  for (const auto& c : cases) {
    if (QByteArray(c.name) == "device" && !device) continue;
    SCOPED_TRACE(c.name);
    const auto before = snapshot(dir.path());
    const CliOutcome outcome =
        runCli({u"from-data"_s, path(QString::fromUtf8(c.name)), u"--out"_s, path(u"out/school.kelvora"_s)});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(c.message))) << outcome.err.toStdString();
    // The message must also name the path that was given, not just say what kind of thing it is.
    EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(c.name))) << outcome.err.toStdString();
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

// An allocation file is exactly 13,312 bytes; any other size is refused
// before anything is written.
TEST_F(CliTargets, AnAllocationFileOfAnotherSizeIsRefused) {
  const QByteArray good = bytesOf(path(u"school.mkl"_s));
  // Confirms that the shipped file has the right size before wrong ones are cut from it.
  ASSERT_EQ(good.size(), AllocationFile::kSize);
  // Empty, one byte short (13,311), one byte over (13,313) and 1 MiB: the neighbours show that the
  // size must match exactly and is not just a lower or upper bound.
  for (const qint64 size : {qint64(0), AllocationFile::kSize - 1, AllocationFile::kSize + 1, qint64(1) << 20}) {
    SCOPED_TRACE(size);
    QByteArray bytes = good;
    // Cuts the good file or pads it with zeros, so for the two neighbouring sizes the length is
    // all that sets it apart from a valid one.
    bytes.resize(size, '\0');
    put(path(u"other.mkl"_s), bytes);
    const auto before = snapshot(dir.path());
    const CliOutcome outcome = runCli({u"from-data"_s, path(u"program"_s), u"--allocation"_s, path(u"other.mkl"_s),
                                       u"--out"_s, path(u"out/school.kelvora"_s)});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err.trimmed(), u"“"_s + path(u"other.mkl"_s) + u"”不是分配表文件：它有 %1 字节，分配表文件应为 13312 字节。"_s.arg(size));
    EXPECT_EQ(snapshot(dir.path()), before);
  }
  // The same command with the unaltered file succeeds, which ties the refusals above to the size.
  const CliOutcome outcome = runCli({u"from-data"_s, path(u"program"_s), u"--allocation"_s, path(u"school.mkl"_s),
                                     u"--out"_s, path(u"out/school.kelvora"_s)});
  EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
}

// A data file or a school name file that is a link to nothing is named;
// nothing is created through it.
TEST_F(CliTargets, FromDataNamesDataFilesThatLeadNowhere) {
  for (const QString& name : {u"ks.dat"_s, u"mm.dat"_s}) {
    SCOPED_TRACE(name.toStdString());
    const QString file = path(u"program/"_s + name);
    // Kept in memory so that the next name starts from a complete program folder.
    const QByteArray kept = bytesOf(file);
    QFile::remove(file);
    // The folder `outside` exists but the file does not, so opening the link for writing would
    // create it there; the snapshot would show that.
    ASSERT_TRUE(QFile::link(path(u"outside/"_s + name), file));
    const auto before = snapshot(dir.path());
    const CliOutcome outcome = runCli({u"from-data"_s, path(u"program"_s), u"--out"_s, path(u"out/school.kelvora"_s)});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.err.contains(name + u"：是指向不存在的文件的符号链接"_s)) << outcome.err.toStdString();
    EXPECT_EQ(snapshot(dir.path()), before);
    // The link has to go first: writing to this path while it stands would put the bytes in
    // `outside` and leave the link in place.
    QFile::remove(file);
    put(file, kept);
  }
  // mm.dat larger than a school name file is refused the same way.
  put(path(u"program/mm.dat"_s), QByteArray(1 << 20, 'x'));
  const CliOutcome outcome = runCli({u"from-data"_s, path(u"program"_s), u"--out"_s, path(u"out/school.kelvora"_s)});
  EXPECT_EQ(outcome.status, 2);
  // 1 << 20 is 1,048,576, the size the message must give. The loop has put both files back, so
  // `mm.dat` is the one thing wrong in this run.
  EXPECT_TRUE(outcome.err.contains(u"mm.dat：有 1048576 字节"_s)) << outcome.err.toStdString();
}

}  // namespace
