#include "datafiles.h"

#include "gbk.h"
#include "regularfile.h"
#include "subjectnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace kelvora {

namespace {

constexpr std::array<const char*, DataFiles::kFileCount> kFileNames = {
    "set.ini", "ks.dat", "kmgh.dat", "kb.dat", "prec.dat", "pyrec.dat", "sjj.dat"};

const QString kSchoolNameFile = DataFiles::schoolNameFileName();
const QByteArray kBlankTime(5, ' ');

constexpr int kSchemePeriodBytes = kGrades * kSubjects;  // 416

std::uint8_t checkedSlotSubject(std::uint8_t b) { return b <= kSubjectNA ? b : 0; }

std::uint8_t checkedSlotPreset(std::uint8_t b) {
  return (b <= kSubjectNA || b == kPresetNotTaught) ? b : 0;
}

// Only 1 switches a rule or a division on; the scheduler reads the flags the
// same way, so the pages show exactly what takes effect.
std::uint8_t checkedFlag(std::uint8_t b) { return b == 1 ? 1 : 0; }

std::uint8_t checkedWeeklyPeriods(std::uint8_t b) { return b <= 20 ? b : 0; }

std::uint8_t checkedMorningPeriods(std::uint8_t b) { return (b == 3 || b == 4) ? b : 0; }

std::uint8_t checkedAfternoonPeriods(std::uint8_t b) { return (b == 2 || b == 3) ? b : 0; }

std::uint8_t checkedLastSlotCode(std::uint8_t b) { return LastSlotCode::decode(b).isValid() ? b : 0; }

bool isTime(const QByteArray& t) {
  if (t.size() != 5 || t[2] != ':') return false;
  for (int i : {0, 1, 3, 4})
    if (t[i] < '0' || t[i] > '9') return false;
  const int hours = (t[0] - '0') * 10 + (t[1] - '0');
  const int minutes = (t[3] - '0') * 10 + (t[4] - '0');
  return hours < 24 && minutes < 60;
}

QString checkedTime(const QByteArray& fiveBytes) {
  return QString::fromLatin1(isTime(fiveBytes) ? fiveBytes : kBlankTime);
}

bool validIndex(int value, int count) { return value >= 0 && value < count; }

// Where the first line ends: at the first CR or LF, or at the end.
template <typename Text, typename Char>
qsizetype firstLineEnd(const Text& text, Char cr, Char lf) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == cr || text[i] == lf) return i;
  return text.size();
}

// Why the data file at `path` is never opened, in a few words; empty when it
// is a regular file (or a link to one) or nothing at all.
QString unusableReason(const QString& path) {
  if (isDanglingLink(path)) return QStringLiteral("是指向不存在的文件的符号链接");
  const FileKind kind = fileKind(path);
  if (kind != FileKind::Regular && kind != FileKind::Missing)
    return QStringLiteral("是%1，不是普通文件").arg(fileKindName(kind));
  return {};
}

// The same for mm.dat, which must also be readable and no larger than its
// format; empty when it may be read and replaced, or is not there.
QString schoolNameFileReason(const QString& path) {
  if (QString why = unusableReason(path); !why.isEmpty()) return why;
  if (fileKind(path) == FileKind::Missing) return {};
  QFile file;
  const ReadOpenResult opened = openRegularFile(file, path);
  switch (opened.outcome) {
    case ReadOpen::Opened: break;
    case ReadOpen::Missing: return {};
    case ReadOpen::NotRegular: return opened.reason;
    case ReadOpen::Unreadable: return QStringLiteral("无法读取（%1）").arg(opened.reason);
  }
  if (file.size() > DataFiles::kSchoolNameFileLimit)
    return QStringLiteral("有 %1 字节，比学校名称文件应有的大小（最多 %2 字节）大")
        .arg(file.size())
        .arg(DataFiles::kSchoolNameFileLimit);
  return {};
}

// Makes an empty data file where nothing is, never through a link.
void createMissing(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) ::close(fd);
}

}  // namespace

DataFiles::DataFiles(const QString& folder) : folder_(folder) {}

DataFiles::~DataFiles() { closeAll(); }

QString DataFiles::fileName(File file) {
  return QString::fromLatin1(kFileNames[static_cast<std::size_t>(file)]);
}

QString DataFiles::filePath(const QString& name) const { return QDir(folder_).filePath(name); }

DataFiles::OpenReport DataFiles::openAll() {
  closeAll();
  OpenReport report;
  const auto refuse = [&report](const QString& name, const QString& why) {
    report.notWritable << name;
    report.notReadable << name;
    report.whyNotReadable.insert(name, why);
  };
  for (int i = 0; i < kFileCount; ++i) {
    const File which = static_cast<File>(i);
    const QString name = fileName(which);
    auto file = std::make_unique<QFile>(filePath(name));
    // A folder, pipe or device under a data file's name is never opened: a
    // pipe would stop the program on its first read. A link to nothing is
    // never followed: creating the file would put it wherever it points.
    if (const QString why = unusableReason(file->fileName()); !why.isEmpty()) {
      refuse(name, why);
      continue;
    }
    // A missing file is made here, never through a link put in its place.
    if (fileKind(file->fileName()) == FileKind::Missing) createMissing(file->fileName());
    // Unbuffered: a write goes to the operating system before the call returns.
    if (fileKind(file->fileName()) == FileKind::Regular && file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
      writable_[i] = true;
    } else {
      report.notWritable << name;
      const ReadOpenResult opened = openRegularFile(*file, file->fileName());
      if (opened.outcome != ReadOpen::Opened) {
        report.notReadable << name;
        report.whyNotReadable.insert(name, opened.outcome == ReadOpen::NotRegular
                                               ? opened.reason
                                               : QStringLiteral("无法读取（%1）").arg(opened.reason));
        continue;
      }
    }
    if (!isRegularHandle(file->handle())) {
      writable_[i] = false;
      refuse(name, QStringLiteral("不是普通文件"));
      report.notWritable.removeDuplicates();
      continue;
    }
    files_[i] = std::move(file);
  }
  // mm.dat is read once and replaced at Exit: one that is not a regular file,
  // may not be read or is larger than its format is not a school name file,
  // and is never replaced.
  const QString namePath = filePath(kSchoolNameFile);
  if (const QString why = schoolNameFileReason(namePath); !why.isEmpty()) {
    schoolNameRefused_ = true;
    refuse(kSchoolNameFile, why);
    return report;
  }
  schoolNameRefused_ = false;
  // mm.dat is replaced through a temporary file in the folder, or written in
  // place when only the file itself is writable.
  const QFileInfo folderInfo(folder_);
  const QFileInfo nameInfo(namePath);
  if (!folderInfo.isWritable() && !(nameInfo.exists() && nameInfo.isWritable()))
    report.notWritable << kSchoolNameFile;
  return report;
}

void DataFiles::closeAll() {
  for (auto& file : files_) file.reset();
  writable_.fill(false);
}

bool DataFiles::isReadable(File file) const { return openFile(file) != nullptr; }

bool DataFiles::isWritable(File file) const { return writableFile(file) != nullptr; }

QFile* DataFiles::openFile(File file) const {
  const int i = static_cast<int>(file);
  return validIndex(i, kFileCount) ? files_[i].get() : nullptr;
}

QFile* DataFiles::writableFile(File file) const {
  const int i = static_cast<int>(file);
  return validIndex(i, kFileCount) && writable_[i] ? files_[i].get() : nullptr;
}

QByteArray DataFiles::readBytes(File which, qint64 offset, qint64 length) const {
  if (length <= 0) return {};
  QByteArray out(length, '\0');
  QFile* file = openFile(which);
  if (!file || offset < 0) return out;
  const qint64 available = std::min(length, file->size() - offset);
  if (available <= 0 || !file->seek(offset)) return out;
  // A short read leaves the rest zero, like a read past the end.
  file->read(out.data(), available);
  return out;
}

bool DataFiles::writeBytes(File which, qint64 offset, const QByteArray& bytes) {
  QFile* file = writableFile(which);
  if (!file || offset < 0) return false;
  // Make the gap before a write past the end zeros on every platform.
  const bool written = (offset <= file->size() || file->resize(offset)) && file->seek(offset) &&
                       file->write(bytes) == bytes.size() && file->flush();
  if (!written && writeFailed_) writeFailed_(fileName(which));
  return written;
}

std::uint8_t DataFiles::readByte(File file, qint64 offset) const {
  return static_cast<std::uint8_t>(readBytes(file, offset, 1)[0]);
}

bool DataFiles::writeByte(File file, qint64 offset, std::uint8_t value) {
  return writeBytes(file, offset, QByteArray(1, static_cast<char>(value)));
}

CurriculumScheme DataFiles::readSchemeRecord(int scheme) const {
  CurriculumScheme out;
  if (!validIndex(scheme, kCurriculumSchemes)) return out;
  const QByteArray record = readBytes(Kb, qint64(scheme) * kSchemeRecordSize, kSchemeRecordSize);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.constData());
  const int length = bytes[0] | (bytes[1] << 8);
  // A longer name cannot come from us and leaves no room for the periods:
  // the record is not a scheme record, so it reads as an empty scheme.
  if (length > kMaxSchemeNameBytes) return out;
  out.name = fromGbk(record.mid(2, length));
  const std::uint8_t* periods = bytes + 2 + length;
  for (int g = 0; g < kGrades; ++g)
    for (int s = 0; s < kSubjects; ++s)
      out.periods[g][s] = checkedWeeklyPeriods(periods[kSubjects * g + s]);
  return out;
}

bool DataFiles::writeSchemeRecord(int scheme, const CurriculumScheme& record) {
  if (!validIndex(scheme, kCurriculumSchemes)) return false;
  const QByteArray name = toGbk(truncateToGbkBytes(record.name, kMaxSchemeNameBytes));
  QByteArray bytes(kSchemeRecordSize, '\0');
  bytes[0] = static_cast<char>(name.size() & 0xff);
  bytes[1] = static_cast<char>(name.size() >> 8);
  std::copy(name.begin(), name.end(), bytes.begin() + 2);
  char* periods = bytes.data() + 2 + name.size();
  for (int g = 0; g < kGrades; ++g)
    for (int s = 0; s < kSubjects; ++s)
      periods[kSubjects * g + s] = static_cast<char>(record.periods[g][s]);
  return writeBytes(Kb, qint64(scheme) * kSchemeRecordSize, bytes);
}

QString DataFiles::readTime(int term, int period) const {
  if (!validIndex(term, kTerms) || !validIndex(period, kPeriodsPerDay))
    return QString::fromLatin1(kBlankTime);
  return checkedTime(readBytes(Sjj, qint64(7 * term + period) * kTimeRecordSize, 5));
}

bool DataFiles::writeTime(int term, int period, const QString& time) {
  if (!validIndex(term, kTerms) || !validIndex(period, kPeriodsPerDay)) return false;
  const QByteArray text = time.toLatin1();
  return writeBytes(Sjj, qint64(7 * term + period) * kTimeRecordSize,
                    isTime(text) ? text : kBlankTime);
}

bool DataFiles::writeDivisionSetting(int division, int field, std::uint8_t value) {
  if (!validIndex(division, kDivisions) || !validIndex(field, 4)) return false;
  return writeByte(Ks, 4 * division + field, value);
}

bool DataFiles::writeRuleFlag(int scheme, int kind, int subject, std::uint8_t value) {
  if (!validIndex(scheme, kRuleSchemes) || !validIndex(kind, kRuleKinds) ||
      !validIndex(subject, kSubjects))
    return false;
  return writeByte(Kmgh, 256 * scheme + 32 * kind + subject, value);
}

bool DataFiles::writeMasterCell(int classIndex, int slot, std::uint8_t subject,
                                std::uint8_t preset) {
  if (!validIndex(classIndex, kClassRows) || !validIndex(slot, kWeekSlots)) return false;
  const qint64 offset = qint64(kWeekSlots) * classIndex + slot;
  const bool subjectWritten = writeByte(Prec, offset, subject);
  const bool presetWritten = writeByte(Pyrec, offset, preset);
  return subjectWritten && presetWritten;
}

bool DataFiles::writeMaster(const SchoolModel& model) {
  QByteArray subjects(kMasterFileSize, '\0');
  QByteArray presets(kMasterFileSize, '\0');
  for (int c = 0; c < kClassRows; ++c)
    for (int w = 0; w < kWeekSlots; ++w) {
      // prec.dat holds the presets' subjects, never a run's lessons.
      const std::uint8_t preset = model.slotPreset[w][c];
      subjects[kWeekSlots * c + w] = static_cast<char>(preset == kPresetNotTaught ? 0 : preset);
      presets[kWeekSlots * c + w] = static_cast<char>(preset);
    }
  const bool subjectsWritten = writeBytes(Prec, 0, subjects);
  const bool presetsWritten = writeBytes(Pyrec, 0, presets);
  return subjectsWritten && presetsWritten;
}

ExportSettings DataFiles::readSettings() const {
  const QByteArray bytes = readBytes(SetIni, 0, 4);
  ExportSettings out;
  out.minutesPerPeriod = static_cast<std::uint8_t>(bytes[0]);
  for (int i = 0; i < 3; ++i)
    out.exportChecks[i] = checkedFlag(static_cast<std::uint8_t>(bytes[i + 1]));
  return out;
}

bool DataFiles::writeSettings(const ExportSettings& settings) {
  QByteArray bytes(4, '\0');
  bytes[0] = static_cast<char>(settings.minutesPerPeriod);
  for (int i = 0; i < 3; ++i) bytes[i + 1] = static_cast<char>(settings.exportChecks[i]);
  return writeBytes(SetIni, 0, bytes);
}

std::optional<QString> DataFiles::readSchoolName() const {
  QFile file;
  if (openRegularFile(file, filePath(kSchoolNameFile)).outcome != ReadOpen::Opened) return std::nullopt;
  if (file.size() > kSchoolNameFileLimit) return std::nullopt;
  QByteArray bytes = file.read(kSchoolNameFileLimit);
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  bytes.truncate(firstLineEnd(bytes, '\r', '\n'));
  return fromGbk(bytes);
}

bool DataFiles::writeSchoolName(const QString& name) {
  // One line: a line break inside the text would cut the name on reading.
  const QString line = name.left(firstLineEnd(name, QChar(u'\r'), QChar(u'\n')));
  QByteArray bytes = toGbk(line);
  bytes.append("\r\n");
  // What openAll() found unusable stays as it is, and so does anything that
  // is not a school name file by now.
  if (schoolNameRefused_ || !schoolNameFileReason(filePath(kSchoolNameFile)).isEmpty()) return false;
  return replaceFile(filePath(kSchoolNameFile), bytes, true).isEmpty();
}

void DataFiles::loadSubjectNames(SchoolModel& model) const {
  fillSubjectNames(model);
  QFile file;
  if (openRegularFile(file, filePath(subjectNamesFileName())).outcome != ReadOpen::Opened) return;
  if (file.size() > kSubjectNamesFileLimit) return;
  const QByteArray bytes = file.read(kSubjectNamesFileLimit);
  if (file.error() != QFileDevice::NoError) return;
  readSubjectNamesFile(bytes, model);
}

bool DataFiles::writeSubjectNames(const SchoolModel& model) {
  const QString path = filePath(subjectNamesFileName());
  const QByteArray text = subjectNamesFileText(model);
  const FileKind kind = fileKind(path);
  // A folder, pipe or device in its place, a link to nothing or a file far
  // larger than its format is left alone; the names then cannot be kept.
  const bool usable = !isDanglingLink(path) && (kind == FileKind::Missing ||
                      (kind == FileKind::Regular && QFileInfo(path).size() <= kSubjectNamesFileLimit));
  // The documented names need no file.
  if (text.isEmpty() && (kind == FileKind::Missing || !usable)) return true;
  const bool written = usable && replaceFile(path, text, true).isEmpty();
  if (!written && writeFailed_) writeFailed_(subjectNamesFileName());
  return written;
}

void DataFiles::loadPeriodTimes(SchoolModel& model) const {
  const QByteArray bytes = readBytes(Sjj, 0, qint64(kTerms) * kPeriodsPerDay * kTimeRecordSize);
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p)
      model.periodTimes[r][p] = checkedTime(bytes.mid((7 * r + p) * kTimeRecordSize, 5));
}

void DataFiles::loadMaster(SchoolModel& model) const {
  const QByteArray subjects = readBytes(Prec, 0, kMasterFileSize);
  const QByteArray presets = readBytes(Pyrec, 0, kMasterFileSize);
  for (int c = 0; c < kClassRows; ++c)
    for (int w = 0; w < kWeekSlots; ++w) {
      const int at = kWeekSlots * c + w;
      model.slotSubject[w][c] = checkedSlotSubject(static_cast<std::uint8_t>(subjects[at]));
      model.slotPreset[w][c] = checkedSlotPreset(static_cast<std::uint8_t>(presets[at]));
    }
}

void DataFiles::loadCurriculumSchemes(SchoolModel& model) const {
  for (int i = 0; i < kCurriculumSchemes; ++i) model.curriculumSchemes[i] = readSchemeRecord(i);
}

void DataFiles::loadDivisions(SchoolModel& model) const {
  const QByteArray bytes = readBytes(Ks, 0, 4 * kDivisions);
  const auto byte = [&bytes](int at) { return static_cast<std::uint8_t>(bytes[at]); };
  for (int d = 0; d < kDivisions; ++d) {
    DivisionSettings& row = model.divisionSettings[d];
    row.takesPart = checkedFlag(byte(4 * d));
    row.morning = checkedMorningPeriods(byte(4 * d + 1));
    row.afternoon = checkedAfternoonPeriods(byte(4 * d + 2));
    row.lastSlot = checkedLastSlotCode(byte(4 * d + 3));
  }
}

void DataFiles::loadRules(SchoolModel& model) const {
  const QByteArray bytes = readBytes(Kmgh, 0, 256 * kRuleSchemes);
  for (int r = 0; r < kRuleSchemes; ++r)
    for (int k = 0; k < kRuleKinds; ++k)
      for (int s = 0; s < kSubjects; ++s) {
        // Subjects 27..31 have no rules; their bytes are never read.
        const auto b = static_cast<std::uint8_t>(bytes[256 * r + 32 * k + s]);
        model.ruleFlags[r][k][s] = s < kListedSubjects ? checkedFlag(b) : 0;
      }
}

}  // namespace kelvora
