#include "page.h"

#include "schoolsession.h"

#include "flexgrid.h"
#include "dialogs.h"
#include "pagehost.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWheelEvent>

namespace kelvora {

namespace {

void moveOutOfView(QWidget* editor) {
  // Out of view, above its panel, until it serves a cell.
  editor->move(editor->x(), -editor->height() - 100);
  editor->hide();
}

bool listOpen(const QComboBox* box) { return box->view() && box->view()->isVisible(); }

// Keys a closed, non-editable list still takes: those that open it and those
// that leave it. Every other key would step or search through the entries.
bool opensOrLeaves(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: return e->modifiers() & Qt::AltModifier;
    case Qt::Key_F4:
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape: return true;
    default: return false;
  }
}

// Keys that step through the entries of an editable box's closed list; the
// others edit its text.
bool stepsEntries(const QKeyEvent* e) {
  if (e->modifiers() & Qt::AltModifier) return false;
  switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
  }
}

// Watches one chooser or in-cell editor. Owned by the widget it watches.
class EditorGuard : public QObject {
 public:
  EditorGuard(QWidget* editor, FlexGrid* grid) : QObject(editor), editor_(editor), grid_(grid) {
    editor->installEventFilter(this);
    if (auto* box = qobject_cast<QComboBox*>(editor); box && box->lineEdit())
      box->lineEdit()->installEventFilter(this);
    if (grid) QObject::connect(grid, &FlexGrid::scrolled, this, [this] { moveOutOfView(editor_); });
  }

  // The guard of `editor`, made on first use. A guard made for a chooser
  // alone takes on the grid when the chooser is first placed over a cell.
  static EditorGuard* of(QWidget* editor, FlexGrid* grid) {
    auto* guard = editor->property(kProperty).value<QObject*>();
    if (auto* existing = static_cast<EditorGuard*>(guard)) {
      if (grid && !existing->grid_) {
        existing->grid_ = grid;
        QObject::connect(grid, &FlexGrid::scrolled, existing,
                         [existing] { moveOutOfView(existing->editor_); });
      }
      return existing;
    }
    auto* made = new EditorGuard(editor, grid);
    editor->setProperty(kProperty, QVariant::fromValue<QObject*>(made));
    return made;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QComboBox*>(editor_);
    switch (event->type()) {
      case QEvent::Wheel:
        // Over an in-cell editor the wheel scrolls the grid beneath, which
        // moves the editor out of view; a chooser never turns its entries.
        if (grid_) forwardWheel(static_cast<QWheelEvent*>(event));
        return box != nullptr || grid_ != nullptr;
      case QEvent::KeyPress: {
        if (!box || listOpen(box)) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return box->isEditable() ? stepsEntries(key) : !opensOrLeaves(key);
      }
      case QEvent::FocusOut: {
        if (!grid_ || watched != editor_) return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening its own list (whose view then takes the focus), a context
        // menu or a dialog over the window keeps the editor.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
            QApplication::activePopupWidget() || !editor_->isVisible())
          return false;
        const QWidget* now = QApplication::focusWidget();
        if (now && editor_->isAncestorOf(now)) return false;
        moveOutOfView(editor_);
        return false;
      }
      default: return false;
    }
  }

 private:
  static constexpr const char* kProperty = "kelvoraEditorGuard";

  void forwardWheel(const QWheelEvent* e) {
    QWidget* target = grid_->viewport();
    const QPointF at = target->mapFromGlobal(e->globalPosition());
    QWheelEvent moved(at, e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(), e->modifiers(),
                      e->phase(), e->inverted(), e->source(), e->pointingDevice());
    QCoreApplication::sendEvent(target, &moved);
  }

  QWidget* editor_;
  QPointer<FlexGrid> grid_;
};

}  // namespace

Page::Page(PageHost& h, QWidget* parent) : QWidget(parent), host(h) {
  setAutoFillBackground(true);
}

const SchoolModel& Page::model() const { return host.session().model(); }
SchoolSession& Page::session() const { return host.session(); }
Dialogs& Page::dialogs() const { return host.dialogs(); }

void Page::hideEditor(QWidget* editor) { moveOutOfView(editor); }

void Page::guardChooser(QComboBox* chooser) { EditorGuard::of(chooser, nullptr); }

bool Page::placeEditor(QWidget* editor, FlexGrid* grid, int row, int col, int minWidth) {
  EditorGuard::of(editor, grid);
  const QRect cell = grid->cellRect(row, col);
  if (cell.isEmpty()) {
    hideEditor(editor);
    return false;
  }
  const QPoint at = grid->mapTo(this, cell.topLeft());
  const int w = std::max(cell.width(), minWidth);
  const int h = std::max(cell.height(), editor->sizeHint().height());
  const int left = at.x() + w > width() ? at.x() + cell.width() - w : at.x();
  const int top = at.y() + h > height() ? at.y() + cell.height() - h : at.y();
  editor->setGeometry(left, top, w, h);
  editor->show();
  editor->raise();
  return true;
}

}  // namespace kelvora
