// libgsf (through GIO) names a struct member "signals", which Qt defines
// as a macro: it has to come first.
#include <gsf/gsf.h>

#include "xlsxreader.h"

#include "xls/celltext.h"
#include "xls/gsfref.h"
#include "xls/numberformat.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace kelvora {

namespace {

// Column XFD, the last one a worksheet has: 24 * 676 + 6 * 26 + 4 = 16384.
constexpr int kLastColumn = 16384;
// The most that is unpacked and handed to the XML parser at a time, so a large part is not held
// whole.
constexpr qint64 kChunk = 64 * 1024;

XlsFailure damaged(const QString& what) { return xlsFailure(XlsError::Corrupt, QStringLiteral("xlsx: ") + what); }

// Text in OOXML strings may hold characters XML cannot carry, written as
// _xHHHH_.
QString decodeEscapes(const QString& text) {
  if (!text.contains(QLatin1String("_x"))) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // An escape takes seven characters; one that is cut short or has no hex digits stays as text.
    // The output is not scanned again, so _x005F_x000D_ becomes the literal text _x000D_ and not a
    // carriage return.
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
      bool ok = false;
      const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
      if (ok) {
        out += QChar(code);
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// One XML part, parsed while it is unpacked.
class XmlPart {
 public:
  // The input is borrowed, not owned, and must outlive this object.
  explicit XmlPart(GsfInput* input) : input_(input) {}

  // The next token; Invalid on an error or at a premature end (error()
  // says which), EndDocument after the root element.
  QXmlStreamReader::TokenType next() {
    // When the parser runs out of data it reports a premature end, from which it can resume. The
    // loop then adds another chunk and asks again, so callers see that state only when the input
    // itself has ended.
    for (;;) {
      const QXmlStreamReader::TokenType token = xml_.readNext();
      if (token == QXmlStreamReader::StartElement) ++depth_;
      // Fed in chunks, the parser cannot tell a finished document from one that waits for more
      // data. The closed root element settles it once the input is used up.
      if (token == QXmlStreamReader::EndElement && --depth_ == 0) rootClosed_ = true;
      if (token != QXmlStreamReader::Invalid || xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return token;
      const gsf_off_t remaining = gsf_input_remaining(input_);
      if (remaining <= 0) {
        if (rootClosed_) return QXmlStreamReader::EndDocument;
        error_ = QStringLiteral("%1 ends early").arg(QString::fromUtf8(gsf_input_name(input_)));
        return QXmlStreamReader::Invalid;
      }
      const auto size = static_cast<std::size_t>(std::min<gsf_off_t>(remaining, kChunk));
      const guint8* bytes = gsf_input_read(input_, size, nullptr);
      if (!bytes) {
        error_ = QStringLiteral("%1 cannot be unpacked").arg(QString::fromUtf8(gsf_input_name(input_)));
        return QXmlStreamReader::Invalid;
      }
      // This constructor copies the bytes, so the parser does not depend on libgsf's buffer, which
      // the next read may reuse.
      xml_.addData(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)));
    }
  }

  QString error() const {
    // Errors from unpacking come first, because the parser itself would report no more than a
    // premature end.
    if (!error_.isEmpty()) return error_;
    return QStringLiteral("%1: %2 (line %3)")
        .arg(QString::fromUtf8(gsf_input_name(input_)), xml_.errorString())
        .arg(xml_.lineNumber());
  }

  const QXmlStreamReader& xml() const { return xml_; }
  QStringView name() const { return xml_.name(); }
  QStringView attribute(QStringView name) const {
    // Compares the name with its prefix, so asking for id does not find r:id. A missing attribute
    // and an empty one both give an empty view. Use the view before the next call to next().
    for (const QXmlStreamAttribute& a : xml_.attributes())
      if (a.qualifiedName() == name) return a.value();
    return {};
  }
  // The r:id attribute, whatever its prefix.
  QString relationshipId() const {
    // Requiring a namespace tells the relationship id from a plain id attribute, and it holds
    // whatever prefix the file binds.
    for (const QXmlStreamAttribute& a : xml_.attributes())
      if (a.name() == u"id" && !a.namespaceUri().isEmpty()) return a.value().toString();
    return {};
  }

 private:
  GsfInput* input_;
  QXmlStreamReader xml_;
  int depth_ = 0;
  bool rootClosed_ = false;
  QString error_;
};

struct Relationship {
  QString type;
  QString target;  // the part's path in the package, without a leading slash
};

// The folder of a part, with its trailing slash.
QString folderOf(const QString& part) { return part.left(part.lastIndexOf(u'/') + 1); }

// A relationship target as a path in the package.
QString resolve(const QString& folder, const QString& target) {
  // A leading slash means the package root; other targets start from folder. From xl/ the target
  // ../docs/a.xml gives docs/a.xml, and a .. at the root is dropped, so the path cannot climb out
  // of the package.
  QString path = target.startsWith(u'/') ? target.mid(1) : folder + target;
  QStringList out;
  for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
    if (segment == u".") continue;
    if (segment == u"..") {
      if (!out.isEmpty()) out.removeLast();
      continue;
    }
    out << segment;
  }
  return out.join(u'/');
}

// Holds the state of one read. The date system, strings and formats must be loaded before the
// sheets, whose cells look them up. The byte budget and cell count run across the whole workbook,
// so an object serves for one read() only. The zip and the limits are borrowed and must outlive
// it.
class XlsxBook {
 public:
  XlsxBook(GsfInfile* zip, const ReadLimits& limits) : zip_(zip), limits_(limits), budget_(limits.bytes) {}

  XlsResult<WorkbookText> read() {
    // The steps report failure through failure_ and return an empty or partial value, which is
    // discarded here.
    auto result = readBook();
    if (failure_) return *failure_;
    return result;
  }

 private:
  struct SheetEntry {
    QString name;
    QString relationship;
  };

  WorkbookText readBook() {
    WorkbookText book;
    book.biffVersion = 0;
    book.codePage = 65001;

    // The usual place, used when the package names no main part. Relationship types are matched by
    // their ending, because the Strict and Transitional forms of the format use different
    // prefixes.
    QString workbookPath = QStringLiteral("xl/workbook.xml");
    for (const auto& [id, rel] : relationships(QStringLiteral("_rels/.rels")))
      if (rel.type.endsWith(QLatin1String("/officeDocument"))) workbookPath = rel.target;
    // An empty map can mean no relationships or a failed read; failure_ tells the two apart. The
    // same holds for the empty inputs that part() returns.
    if (failure_) return {};
    if (workbookPath.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)) {
      fail(XlsError::Unsupported, QStringLiteral("a binary (.xlsb) workbook"));
      return {};
    }
    GsfRef<GsfInput> workbook = part(workbookPath);
    if (failure_) return {};
    if (!workbook) {
      // OpenDocument packages carry a mimetype member. It is looked up just to give a more exact
      // error.
      GsfRef<GsfInput> mimetype = part(QStringLiteral("mimetype"));
      if (mimetype) fail(XlsError::Unsupported, QStringLiteral("an OpenDocument or other zip-based document"));
      else fail(XlsError::NotWorkbook, QStringLiteral("a zip file without a workbook"));
      return {};
    }
    std::vector<SheetEntry> entries;
    if (!readWorkbook(workbook.get(), entries)) return {};

    const QString folder = folderOf(workbookPath);
    // For xl/workbook.xml this asks for xl/_rels/workbook.xml.rels.
    const auto rels = relationships(folder + QStringLiteral("_rels/") + workbookPath.mid(folder.size()) +
                                    QStringLiteral(".rels"));
    if (failure_) return {};
    // Strings and styles may come in either order, but both must be in place before the first
    // sheet is read, since cellText turns their indexes into text at once.
    for (const auto& [id, rel] : rels) {
      if (rel.type.endsWith(QLatin1String("/sharedStrings")) && !readSharedStrings(rel.target)) return {};
      if (rel.type.endsWith(QLatin1String("/styles")) && !readStyles(rel.target)) return {};
    }

    std::set<QString> read;  // each part is read once, however often the workbook names it
    for (const SheetEntry& entry : entries) {
      // Sheets past the limit are left out and the read still succeeds, unlike too many rows or
      // cells, which fail it.
      if (int(book.sheets.size()) >= limits_.sheets) break;
      const auto rel = rels.find(entry.relationship);
      // Chart sheets and dialog sheets are no worksheets.
      if (rel == rels.end() || !rel->second.type.endsWith(QLatin1String("/worksheet"))) continue;
      SheetText sheet;
      sheet.name = entry.name;
      // A part named a second time still gives a sheet with its name, but one without cells, so
      // repeated entries cannot multiply the work.
      if (read.insert(rel->second.target).second) {
        GsfRef<GsfInput> input = part(rel->second.target);
        if (failure_) return {};
        if (!input) {
          fail(XlsError::Corrupt, QStringLiteral("the worksheet %1 is missing").arg(rel->second.target));
          return {};
        }
        if (!readSheet(input.get(), sheet)) return {};
      }
      book.sheets.push_back(std::move(sheet));
    }
    return book;
  }

  void fail(XlsError code, const QString& what) {
    // The first failure is kept; later ones may just follow from it.
    if (!failure_) failure_ = xlsFailure(code, QStringLiteral("xlsx: ") + what);
  }

  // Returns false so that a reader can report the error and leave in one statement.
  bool failXml(const XmlPart& xml) {
    fail(XlsError::Corrupt, xml.error());
    return false;
  }

  // A member of the package, or nothing when there is none. Its unpacked
  // size counts against the byte limit before anything is unpacked.
  GsfRef<GsfInput> part(const QString& path) {
    std::vector<QByteArray> names;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) names.push_back(segment.toUtf8());
    if (names.empty()) return GsfRef<GsfInput>();
    // The pointers refer to the bytes held in names, so names must be complete before they are
    // taken and must stay unchanged until the call is done. The null marks the end of the list.
    std::vector<const char*> pointers;
    for (const QByteArray& n : names) pointers.push_back(n.constData());
    pointers.push_back(nullptr);
    GsfRef<GsfInput> input(gsf_infile_child_by_aname(zip_, pointers.data()));
    if (!input) {
      // A member the directory lists but libgsf cannot open is damaged;
      // one it does not list is simply not there.
      if (listed(names)) fail(XlsError::Corrupt, QStringLiteral("%1 cannot be opened").arg(path));
      return input;
    }
    if (GSF_IS_INFILE(input.get()) && gsf_infile_num_children(GSF_INFILE(input.get())) >= 0)
      return GsfRef<GsfInput>();  // a folder
    const gsf_off_t size = gsf_input_size(input.get());
    if (size < 0) {
      fail(XlsError::Corrupt, QStringLiteral("%1 has no size").arg(path));
      return GsfRef<GsfInput>();
    }
    // Charged on each opening, against one budget for the whole package: with a limit of 100,
    // parts of 60 and 50 bytes leave -10, and the second is refused.
    budget_ -= size;
    if (budget_ < 0) {
      fail(XlsError::TooLarge, QStringLiteral("%1 unpacks to %2 bytes, past the limit of %3 bytes")
                                   .arg(path)
                                   .arg(qint64(size))
                                   .arg(limits_.bytes));
      return GsfRef<GsfInput>();
    }
    return input;
  }

  // Walks down to the folder that should hold the last name and looks for it in the directory
  // without opening it. A folder on the way that cannot be opened counts as not listed.
  bool listed(const std::vector<QByteArray>& names) const {
    GsfInfile* folder = zip_;
    GsfRef<GsfInput> held;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
      GsfRef<GsfInput> next(gsf_infile_child_by_name(folder, names[i].constData()));
      if (!next || !GSF_IS_INFILE(next.get())) return false;
      // held keeps the current folder alive while the raw pointer folder is in use.
      held = std::move(next);
      folder = GSF_INFILE(held.get());
    }
    for (int i = 0, count = gsf_infile_num_children(folder); i < count; ++i)
      if (const char* name = gsf_infile_name_by_index(folder, i); name && names.back() == name) return true;
    return false;
  }

  // The relationships of a part by id; empty when the part has none.
  std::map<QString, Relationship> relationships(const QString& path) {
    std::map<QString, Relationship> out;
    // A part without relationships is normal, so no failure is set for it. For
    // xl/_rels/workbook.xml.rels the base below comes out as xl/, and for _rels/.rels as empty,
    // the package root.
    GsfRef<GsfInput> input = part(path);
    if (!input) return out;
    // Targets are relative to the folder of the part the relationships
    // belong to: the folder above _rels.
    const QString base = folderOf(folderOf(path).chopped(1));
    XmlPart xml(input.get());
    for (;;) {
      const auto token = xml.next();
      if (token == QXmlStreamReader::Invalid) {
        failXml(xml);
        return {};
      }
      if (token == QXmlStreamReader::EndDocument) break;
      if (token != QXmlStreamReader::StartElement || xml.name() != u"Relationship") continue;
      // External targets are addresses outside the package and have no part to open.
      if (xml.attribute(u"TargetMode") == u"External") continue;
      // If an id occurs twice, the last one wins.
      out[xml.attribute(u"Id").toString()] = {xml.attribute(u"Type").toString(),
                                                resolve(base, xml.attribute(u"Target").toString())};
    }
    return out;
  }

  bool readWorkbook(GsfInput* input, std::vector<SheetEntry>& entries) {
    XmlPart xml(input);
    bool root = true;
    for (;;) {
      const auto token = xml.next();
      if (token == QXmlStreamReader::Invalid) return failXml(xml);
      if (token == QXmlStreamReader::EndDocument) return true;
      if (token != QXmlStreamReader::StartElement) continue;
      // The first element decides: a main part of another kind, such as a document or a
      // presentation, is refused before anything is collected.
      if (root && xml.name() != u"workbook") {
        fail(XlsError::NotWorkbook, QStringLiteral("the main part is a %1, not a workbook").arg(xml.name()));
        return false;
      }
      root = false;
      if (xml.name() == u"workbookPr") {
        const QStringView value = xml.attribute(u"date1904");
        // Without the attribute the flag stays false, the 1900 date system.
        date1904_ = value == u"1" || value == u"true";
      } else if (xml.name() == u"sheet") {
        // Entries are stored in file order, which becomes the order of the sheets in the result.
        entries.push_back({decodeEscapes(xml.attribute(u"name").toString()), xml.relationshipId()});
      }
    }
  }

  // Text of the t elements of a string item (si or is), phonetic guides left
  // out; the reader stands on the item's start and ends on its end.
  bool readStringItem(XmlPart& xml, QString& text) {
    // Kept because name() changes with each token; it lets one function serve both si and is. The
    // runs of a rich text are joined: t elements holding ab and cd give abcd.
    const QString item = xml.name().toString();
    int inText = 0, inPhonetic = 0;
    for (;;) {
      const auto token = xml.next();
      if (token == QXmlStreamReader::Invalid) return failXml(xml);
      if (token == QXmlStreamReader::EndDocument) return true;
      if (token == QXmlStreamReader::StartElement) {
        if (xml.name() == u"t") ++inText;
        if (xml.name() == u"rPh") ++inPhonetic;
      } else if (token == QXmlStreamReader::EndElement) {
        if (xml.name() == item) break;
        if (xml.name() == u"t") --inText;
        if (xml.name() == u"rPh") --inPhonetic;
      } else if (token == QXmlStreamReader::Characters && inText > 0 && inPhonetic == 0) {
        text += xml.xml().text();
      }
    }
    // Decoded once the text is complete, since the parser may deliver one text in several pieces
    // and an escape could be split between them.
    text = decodeEscapes(text);
    return true;
  }

  bool readSharedStrings(const QString& path) {
    GsfRef<GsfInput> input = part(path);
    if (failure_) return false;
    if (!input) return true;  // no strings: every string cell is empty
    XmlPart xml(input.get());
    for (;;) {
      const auto token = xml.next();
      if (token == QXmlStreamReader::Invalid) return failXml(xml);
      if (token == QXmlStreamReader::EndDocument) return true;
      if (token != QXmlStreamReader::StartElement || xml.name() != u"si") continue;
      QString text;
      if (!readStringItem(xml, text)) return false;
      // Cells refer to strings by position, so an empty item is stored too; skipping it would
      // shift all later strings.
      strings_.push_back(text);
    }
  }

  bool readStyles(const QString& path) {
    GsfRef<GsfInput> input = part(path);
    if (failure_) return false;
    if (!input) return true;
    XmlPart xml(input.get());
    // Custom format codes by id, and the format id of each xf in order. They are joined after the
    // loop, so the result does not depend on which section comes first.
    std::map<int, QString> codes;
    std::vector<int> formats;
    // The styles part also has xf elements outside cellXfs, such as those in cellStyleXfs.
    // Counting them would shift the indexes that the cells use.
    bool inCellXfs = false;
    for (;;) {
      const auto token = xml.next();
      if (token == QXmlStreamReader::Invalid) return failXml(xml);
      if (token == QXmlStreamReader::EndDocument) break;
      if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") inCellXfs = false;
      if (token != QXmlStreamReader::StartElement) continue;
      if (xml.name() == u"numFmt") {
        codes[xml.attribute(u"numFmtId").toInt()] = xml.attribute(u"formatCode").toString();
      } else if (xml.name() == u"cellXfs") {
        inCellXfs = true;
      } else if (xml.name() == u"xf" && inCellXfs) {
        // A missing numFmtId reads as 0, and the entry is still added to keep the positions right.
        formats.push_back(xml.attribute(u"numFmtId").toInt());
      }
    }
    for (const int id : formats) {
      const auto code = codes.find(id);
      // Built-in formats have no code in the file, so they are passed on by id with an empty code.
      xfKinds_.push_back(dateKindOfFormat(id, code == codes.end() ? QString() : code->second));
    }
    return true;
  }

  // "AB12" as (row 12, column 28); nothing for a malformed reference.
  static std::optional<std::pair<qint64, qint64>> cellReference(QStringView ref) {
    qint64 column = 0, row = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128; ++i) {
      // Letters are digits from 1 to 26 in base 26: for AB, A gives 1 and B gives 1 * 26 + 2 = 28.
      // The limit is tested at each letter, so a long run of letters cannot overflow.
      column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
      if (column > kLastColumn) return std::nullopt;
    }
    const qsizetype letters = i;
    for (; i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128; ++i) {
      row = row * 10 + (ref[i].unicode() - u'0');
      if (row > 1'000'000'000) return std::nullopt;
    }
    // Letters, digits and nothing else, with rows counted from 1: A, 12, A0, A1B and $A$1 are all
    // refused.
    if (letters == 0 || i == letters || i != ref.size() || row == 0) return std::nullopt;
    return std::make_pair(row, column);
  }

  // The cell's type decides how its value is read; cells without a type, or with one not listed
  // here, are tried as numbers. Relies on strings_, xfKinds_ and date1904_ being loaded.
  QString cellText(QStringView type, int style, const QString& value, const QString& inlineText) const {
    if (type == u"inlineStr") return inlineText;
    if (type == u"s") {
      bool ok = false;
      const qint64 index = value.trimmed().toLongLong(&ok);
      // An index that is malformed or out of range gives an empty cell instead of failing the
      // workbook.
      return ok && index >= 0 && std::size_t(index) < strings_.size() ? strings_[std::size_t(index)] : QString();
    }
    if (type == u"b") return value.trimmed() == u"1" || value.trimmed() == u"true" ? QStringLiteral("TRUE")
                                                                                  : QStringLiteral("FALSE");
    if (type == u"str" || type == u"e") return decodeEscapes(value);
    if (type == u"d") {
      const QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODate);
      if (!when.isValid()) return value;
      // A time of midnight is left out: 2024-03-01T00:00:00 becomes 2024-03-01. A value that is no
      // ISO date is shown as it stands.
      if (when.time() == QTime(0, 0)) return when.date().toString(QStringLiteral("yyyy-MM-dd"));
      return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (value.isEmpty()) return {};
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    // Text that is no number is kept as it is, so nothing in the cell is lost.
    if (!ok) return value;
    // Dates are stored as plain numbers, and only the cell's format tells them apart. A style
    // outside the table counts as no date.
    const DateKind kind =
        style >= 0 && std::size_t(style) < xfKinds_.size() ? xfKinds_[std::size_t(style)] : DateKind::None;
    return serialText(number, kind, date1904_);
  }

  bool tooMany(const QString& what) {
    fail(XlsError::TooLarge, what);
    return false;
  }

  bool readSheet(GsfInput* input, SheetText& sheet) {
    XmlPart xml(input);
    // The running position, for rows and cells that carry no reference: after row 3 an unnumbered
    // row is 4, and after C3 an unnumbered cell is D3.
    qint64 row = 0, column = 0;
    bool inData = false;
    for (;;) {
      const auto token = xml.next();
      if (token == QXmlStreamReader::Invalid) return failXml(xml);
      if (token == QXmlStreamReader::EndDocument) return true;
      if (token == QXmlStreamReader::EndElement && xml.name() == u"sheetData") inData = false;
      if (token != QXmlStreamReader::StartElement) continue;
      if (xml.name() == u"sheetData") {
        inData = true;
        continue;
      }
      if (!inData) continue;
      if (xml.name() == u"row") {
        bool ok = false;
        const qint64 r = xml.attribute(u"r").toLongLong(&ok);
        // A missing, malformed or non-positive number falls back to the row after the last one.
        row = ok && r > 0 ? r : row + 1;
        column = 0;
        if (row > limits_.rows) return tooMany(QStringLiteral("a row past row %1").arg(limits_.rows));
        continue;
      }
      if (xml.name() != u"c") continue;
      // Counted over all sheets together, before the cell's content is read, so empty cells count
      // as well.
      if (++cells_ > limits_.cells) return tooMany(QStringLiteral("more than %1 cells").arg(limits_.cells));
      if (const auto at = cellReference(xml.attribute(u"r"))) {
        // The cell's own reference overrides the row it stands in, and unnumbered cells after it
        // go on from there.
        std::tie(row, column) = *at;
      } else {
        // Covers a cell that comes before any row element, where row is still 0.
        row = std::max<qint64>(row, 1);
        ++column;
      }
      // Tested again because a cell's reference may name a later row than its row element did.
      if (row > limits_.rows) return tooMany(QStringLiteral("a row past row %1").arg(limits_.rows));
      const QString type = xml.attribute(u"t").toString();
      const int style = xml.attribute(u"s").isEmpty() ? 0 : xml.attribute(u"s").toInt();
      QString value, inlineText;
      int inValue = 0;
      // Reads to the end of the c element. Just the text inside v is collected, so a formula's own
      // text is passed over and its stored result is taken. readStringItem stops on the end of is,
      // which leaves the end of c for this loop.
      for (;;) {
        const auto inner = xml.next();
        if (inner == QXmlStreamReader::Invalid) return failXml(xml);
        if (inner == QXmlStreamReader::EndDocument) return true;
        if (inner == QXmlStreamReader::StartElement) {
          if (xml.name() == u"v") ++inValue;
          if (xml.name() == u"is" && !readStringItem(xml, inlineText)) return false;
        } else if (inner == QXmlStreamReader::EndElement) {
          if (xml.name() == u"c") break;
          if (xml.name() == u"v") --inValue;
        } else if (inner == QXmlStreamReader::Characters && inValue > 0) {
          value += xml.xml().text();
        }
      }
      // Cells past the last column, which counting on from an earlier cell can reach, are left out
      // without an error. Rows and columns are 1-based here.
      if (column <= kLastColumn) sheet.set(int(row), int(column), cellText(type, style, value, inlineText));
    }
  }

  GsfInfile* zip_;
  const ReadLimits& limits_;
  // Bytes that may still be unpacked; it starts at the limit and part() alone lowers it.
  qint64 budget_;
  qint64 cells_ = 0;
  bool date1904_ = false;
  std::vector<QString> strings_;
  std::vector<DateKind> xfKinds_;
  // Set by the first failure. Once it holds a value, read() returns it in place of the workbook.
  std::optional<XlsFailure> failure_;
};

}  // namespace

XlsResult<WorkbookText> readXlsx(const QByteArray& file, const ReadLimits& limits) {
  initGsf();
  // FALSE leaves the bytes owned by file, which outlives the input, so they are neither copied nor
  // freed by libgsf.
  GsfRef<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()),
                                              static_cast<gsf_off_t>(file.size()), FALSE));
  if (!input) return damaged(QStringLiteral("cannot read the zip file"));
  GError* error = nullptr;
  GsfRef<GsfInfile> zip(gsf_infile_zip_new(input.get(), &error));
  if (!zip) {
    // The message is copied before the GError that owns it is freed.
    const QString why = error ? QString::fromUtf8(error->message) : QString();
    if (error) g_error_free(error);
    return damaged(QStringLiteral("not a readable zip file: ") + why);
  }
  return XlsxBook(zip.get(), limits).read();
}

}  // namespace kelvora
