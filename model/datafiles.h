#pragma once

#include "schoolmodel.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

class QFile;

namespace kelvora {

// The four bytes of set.ini: minutes per period and the export boxes 总课表,
// 班级课表 and 教师课表.
struct ExportSettings {
  std::uint8_t minutesPerPeriod = 0;
  std::array<std::uint8_t, 3> exportChecks{};  // 0 or 1 each
};

// Owns the eight data files in the program folder. The six model files and
// set.ini stay open from openAll() to closeAll(); every write reaches the file
// before the call returns. Everything read is checked, so a short, oversized
// or foreign file never crashes the program or puts an out-of-range value
// into the model: such a value reads as 0 (blank). Reading never writes.
class DataFiles {
 public:
  enum File { SetIni, Ks, Kmgh, Kb, Prec, Pyrec, Sjj };
  static constexpr int kFileCount = 7;

  static constexpr int kSchemeRecordSize = 512;
  static constexpr int kMaxSchemeNameBytes = 94;
  static constexpr int kTimeRecordSize = 12;
  static constexpr int kMasterFileSize = kClassRows * kWeekSlots;  // 20384

  // The outcome of openAll(): files that will not keep edits, and files that
  // could not be opened even for reading (they read as zeros, or, for mm.dat,
  // as no name). `whyNotReadable` says for each of the latter why, in a few
  // words ("是管道，不是普通文件", "没有权限读取", ...).
  struct OpenReport {
    QStringList notWritable;
    QStringList notReadable;
    QMap<QString, QString> whyNotReadable;
    bool allWritable() const { return notWritable.isEmpty(); }
  };

  // mm.dat holds one line; a larger file is not a school name file.
  static constexpr qint64 kSchoolNameFileLimit = 64 * 1024;
  static QString schoolNameFileName() { return QStringLiteral("mm.dat"); }
  // kmmc.dat: the subjects' names where the school changed them (see
  // subjectnames.h); missing or empty, every subject has its documented names.
  static QString subjectNamesFileName() { return QStringLiteral("kmmc.dat"); }
  static constexpr qint64 kSubjectNamesFileLimit = 64 * 1024;

  explicit DataFiles(const QString& folder);
  ~DataFiles();
  DataFiles(const DataFiles&) = delete;
  DataFiles& operator=(const DataFiles&) = delete;

  QString folder() const { return folder_; }
  static QString fileName(File file);  // "set.ini", "ks.dat", ...
  QString filePath(const QString& name) const;

  // Opens set.ini and the six model files for reading and writing, creating a
  // missing one empty. A file that cannot be written is opened read-only if
  // possible. A folder, pipe or device under a data file's name, or a link
  // that leads to nothing, is never opened nor created: it is listed as not
  // readable and not writable. mm.dat is looked at the same way, and also
  // listed as not readable when it may not be read or is larger than its
  // format (kSchoolNameFileLimit); such an mm.dat is then never replaced.
  // mm.dat is listed as not writable when it could not be replaced at Exit.
  OpenReport openAll();
  // Called with the file's name when a write to a file that is open for
  // writing fails (a full disk, a file taken away): the edit is not kept.
  void setWriteFailureHandler(std::function<void(const QString& fileName)> handler) {
    writeFailed_ = std::move(handler);
  }
  void closeAll();
  bool isReadable(File file) const;
  bool isWritable(File file) const;

  // Raw access. Bytes past the end of a file (or of a file that is not open)
  // read as zero. Writing past the end fills the gap with zeros first.
  std::uint8_t readByte(File file, qint64 offset) const;
  bool writeByte(File file, qint64 offset, std::uint8_t value);
  QByteArray readBytes(File file, qint64 offset, qint64 length) const;
  bool writeBytes(File file, qint64 offset, const QByteArray& bytes);

  // kb.dat, record scheme + 1. A name whose GBK form is longer than 94 bytes
  // is cut at a character boundary to fit the record.
  CurriculumScheme readSchemeRecord(int scheme) const;
  bool writeSchemeRecord(int scheme, const CurriculumScheme& record);

  // sjj.dat, record 7 x term + period + 1: "HH:MM" or five blanks. Anything
  // else in the file reads as five blanks, and is written as five blanks.
  QString readTime(int term, int period) const;
  bool writeTime(int term, int period, const QString& time);

  // ks.dat byte 4d + k and kmgh.dat byte 256r + 32k + s.
  bool writeDivisionSetting(int division, int field, std::uint8_t value);
  bool writeRuleFlag(int scheme, int kind, int subject, std::uint8_t value);

  // prec.dat and pyrec.dat byte 49c + w, always both files together.
  bool writeMasterCell(int classIndex, int slot, std::uint8_t subject, std::uint8_t preset);
  // Rewrites slots 0..48 of all 416 class rows of both files, one write each:
  // pyrec.dat the presets, prec.dat their subjects (a slot outside the week
  // is 0 there), as the preset editor and the master reset leave them.
  bool writeMaster(const SchoolModel& model);

  ExportSettings readSettings() const;
  bool writeSettings(const ExportSettings& settings);

  // mm.dat: the first line without its line end; nullopt when the file is
  // missing, unreadable, not a regular file or larger than its format.
  // Writing replaces the file atomically with one line (text up to any line
  // break) and CR LF, in GBK; it is refused (false, nothing written) when
  // openAll() found mm.dat unusable, or when what stands there now is not a
  // regular file, is larger than the format or a link to nothing.
  std::optional<QString> readSchoolName() const;
  bool writeSchoolName(const QString& name);

  // kmmc.dat, replaced whole and atomically on every change. A file that is
  // not a regular file or is larger than its format reads as no file and is
  // never replaced.
  void loadSubjectNames(SchoolModel& model) const;
  bool writeSubjectNames(const SchoolModel& model);

  // Loading the persistent model, with the checks described above.
  void loadPeriodTimes(SchoolModel& model) const;       // periodTimes rows 0 and 1
  void loadMaster(SchoolModel& model) const;            // slotSubject, slotPreset
  void loadCurriculumSchemes(SchoolModel& model) const; // curriculumSchemes
  void loadDivisions(SchoolModel& model) const;         // divisionSettings
  void loadRules(SchoolModel& model) const;             // ruleFlags, subjects 0..26

 private:
  QFile* openFile(File file) const;
  QFile* writableFile(File file) const;

  QString folder_;
  std::array<std::unique_ptr<QFile>, kFileCount> files_;
  std::array<bool, kFileCount> writable_{};
  bool schoolNameRefused_ = false;  // by the last openAll(), until the next one
  std::function<void(const QString&)> writeFailed_;
};

}  // namespace kelvora
