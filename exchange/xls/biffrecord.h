#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvora {

// Record identifiers of the BIFF5 and BIFF8 workbook streams used here.
namespace biff {
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kExternSheet = 0x0017;
inline constexpr std::uint16_t kName = 0x0018;
inline constexpr std::uint16_t kNote = 0x001C;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kFont = 0x0031;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kWindow1 = 0x003D;
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kDefColWidth = 0x0055;
inline constexpr std::uint16_t kObj = 0x005D;
inline constexpr std::uint16_t kUncalced = 0x005E;
inline constexpr std::uint16_t kColInfo = 0x007D;
inline constexpr std::uint16_t kImData = 0x007F;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kMulBlank = 0x00BE;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kDbCell = 0x00D7;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kMergedCells = 0x00E5;
inline constexpr std::uint16_t kMsoDrawing = 0x00EC;
inline constexpr std::uint16_t kMsoDrawingSelection = 0x00ED;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kExtSst = 0x00FF;
inline constexpr std::uint16_t kTabId = 0x013D;
inline constexpr std::uint16_t kSupBook = 0x01AE;
inline constexpr std::uint16_t kTxo = 0x01B6;
inline constexpr std::uint16_t kCodeName = 0x01BA;
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kBlank = 0x0201;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRow = 0x0208;
inline constexpr std::uint16_t kIndex = 0x020B;
inline constexpr std::uint16_t kArray = 0x0221;
inline constexpr std::uint16_t kDefaultRowHeight = 0x0225;
inline constexpr std::uint16_t kTable = 0x0236;
inline constexpr std::uint16_t kWindow2 = 0x023E;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kStyle = 0x0293;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kShrFmla = 0x04BC;
inline constexpr std::uint16_t kBof = 0x0809;
inline constexpr std::uint16_t kHfPicture = 0x0866;

// Older BOF ids: BIFF2, BIFF3, BIFF4.
inline constexpr std::uint16_t kBofBiff2 = 0x0009;
inline constexpr std::uint16_t kBofBiff3 = 0x0209;
inline constexpr std::uint16_t kBofBiff4 = 0x0409;

inline constexpr std::uint16_t kBiff8 = 0x0600;
inline constexpr std::uint16_t kBiff5 = 0x0500;
inline constexpr std::uint16_t kGlobals = 0x0005;
inline constexpr std::uint16_t kWorksheet = 0x0010;
inline constexpr std::uint16_t kChart = 0x0020;
inline constexpr std::uint16_t kMacroSheet = 0x0040;

// Largest record body BIFF8 allows; longer data goes on in CONTINUE records.
inline constexpr int kMaxBody = 8224;
}  // namespace biff

// One record: its id, where its header starts in the stream, and its body.
struct BiffRecord {
  std::uint16_t id = 0;
  qsizetype offset = 0;
  QByteArrayView body;
  qsizetype end() const { return offset + 4 + body.size(); }
};

// Walks the records of a workbook stream. A record whose body runs past the
// end of the stream ends the walk (next() returns nothing, truncated() says so).
class RecordCursor {
 public:
  explicit RecordCursor(QByteArrayView stream, qsizetype offset = 0) : stream_(stream), offset_(offset) {}

  std::optional<BiffRecord> next();
  std::optional<BiffRecord> peek() const;
  qsizetype offset() const { return offset_; }
  bool atEnd() const { return offset_ + 4 > stream_.size(); }
  bool truncated() const { return truncated_; }

 private:
  QByteArrayView stream_;
  qsizetype offset_;
  bool truncated_ = false;
};

// Where each top-level substream (BOF ... EOF) starts after offset from;
// stops at the first record outside a substream (padding, garbage).
std::vector<qsizetype> substreamStarts(QByteArrayView stream, qsizetype from);

// Appends one record (header and body) to out.
void appendRecord(QByteArray& out, std::uint16_t id, QByteArrayView body);

}  // namespace kelvora
