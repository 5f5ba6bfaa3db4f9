#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <tuple>
#include <vector>

namespace kelvora {

struct FontSpec {
  QString name = QStringLiteral("宋体");
  int points = 12;
  bool bold = false;
  bool italic = false;
};

// The look of a cell; indexes of fonts as addFont returns them.
struct CellStyle {
  enum class Align { General, Left, Center, Right };
  enum class Line { None = 0, Thin = 1, Medium = 2 };
  int font = 0;
  Align align = Align::General;
  bool wrap = false;
  bool shrink = false;
  Line left = Line::None, right = Line::None, top = Line::None, bottom = Line::None;

  auto tie() const { return std::tie(font, align, wrap, shrink, left, right, top, bottom); }
  bool operator<(const CellStyle& other) const { return tie() < other.tie(); }
};

struct PageSetup {
  int paperSize = 9;  // 9 = A4, 8 = A3
  bool landscape = true;
  int fitWidth = 1;   // pages across
  int fitHeight = 1;  // pages down, 0 = as many as it takes
  double marginLeft = 0.5, marginRight = 0.5, marginTop = 0.6, marginBottom = 0.6;  // inches
  bool centerHorizontally = true;
  bool centerVertically = false;
  bool gridlines = true;                    // shown on screen
  int titleRowFirst = 0, titleRowLast = 0;  // rows repeated on every page (from 1), 0 = none
};

// Builds a new BIFF8 workbook stream from scratch: fonts, cell formats,
// sheets with column widths, row heights, formatted empty cells, merged
// ranges and print setup. Text goes in afterwards through Workbook, which
// also lays out the shared strings and every stream position. Rows and
// columns count from 1.
class WorkbookBuilder {
 public:
  explicit WorkbookBuilder(const FontSpec& defaultFont = {});

  int addFont(const FontSpec& font);
  // The XF index of a cell format with this look (the same look, the same index).
  int cellFormat(const CellStyle& style);
  // The new sheet's number.
  int addSheet(const QString& name, const PageSetup& setup);

  // Column widths; xf is the format new cells of these columns take.
  void setColumnWidth(int sheet, int first, int last, double characters, int xf = 15);
  // A row's height; with xf >= 0 also the format new cells of the row take.
  void setRow(int sheet, int row, double points, int xf = -1);
  void setFormattedCell(int sheet, int row, int column, int xf);
  void merge(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn);

  QByteArray stream() const;

 private:
  struct Sheet {
    QString name;
    PageSetup setup;
    std::vector<std::tuple<int, int, int, int>> columns;  // first, last, width in 1/256 character, xf
    std::map<int, std::pair<int, int>> rows;         // row -> (height in twips, xf or -1)
    std::map<std::pair<int, int>, int> cells;        // (row, column) -> xf
    std::vector<std::tuple<int, int, int, int>> merges;
  };

  QByteArray globals() const;
  QByteArray sheetStream(const Sheet& sheet, bool first) const;

  std::vector<QByteArray> fonts_;  // FONT bodies
  std::vector<QByteArray> xfs_;    // XF bodies of the cell formats past the built-in 21
  std::map<CellStyle, int> formats_;
  std::vector<Sheet> sheets_;
};

}  // namespace kelvora
