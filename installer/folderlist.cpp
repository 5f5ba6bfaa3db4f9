/*
 * Shows one branch of the folder tree as an indented list: the root, the folders down to the
 * current path, and that path's subfolders. Activating a row goes through setPath, as setRoot
 * does, which rebuilds the rows and then emits pathChanged. A landmark only affects which hidden
 * folders appear.
 */
#include "folderlist.h"

#include <QDir>
#include <QStyle>

namespace kelvora::setup {

namespace {

constexpr int kPathRole = Qt::UserRole;

// The added slash keeps /home/alma out of /home/al; a root of / already ends in one.
bool isWithin(const QString& path, const QString& root) {
  return path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

}  // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    setPath(item->data(kPathRole).toString());
  });
}

void FolderList::setRoot(const QString& root) {
  root_ = QDir::cleanPath(root);
  setPath(root_);
}

void FolderList::setPath(const QString& path) {
  path_ = QDir::cleanPath(path);
  // A path outside the root becomes the new root, so rebuild can count on path_ starting with
  // root_.
  if (root_.isEmpty() || !isWithin(path_, root_)) root_ = path_;
  rebuild();
  emit pathChanged(path_);
}

void FolderList::setLandmark(const QString& path) {
  landmark_ = QDir::cleanPath(path);
  rebuild();
}

void FolderList::rebuild() {
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
  const QString indentStep = QStringLiteral("   ");

  QStringList chain{root_};
  // With root /home/al and path /home/al/a/b the chain gets three rows, the last being path_
  // itself.
  const QString below = path_.mid(root_.size());
  QString walked = root_;
  for (const QString& part : below.split(u'/', Qt::SkipEmptyParts)) {
    walked = QDir::cleanPath(walked + u'/' + part);
    chain << walked;
  }
  int depth = 0;
  QListWidgetItem* current = nullptr;
  for (const QString& folder : chain) {
    const QString name = depth == 0 ? folder : QDir(folder).dirName();
    auto* item = new QListWidgetItem(open, indentStep.repeated(depth) + name, this);
    item->setData(kPathRole, folder);
    current = item;
    ++depth;
  }
  bool insideHidden = false;
  for (const QString& part : path_.split(u'/', Qt::SkipEmptyParts)) {
    if (part.startsWith(u'.')) insideHidden = true;
  }
  const QFileInfoList subs =
      QDir(path_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QFileInfo& sub : subs) {
    // A landmark of /home/al/.local/x keeps .local in the list of /home/al, while other hidden
    // folders there are left out.
    const bool onTheWay = !landmark_.isEmpty() && isWithin(landmark_, sub.absoluteFilePath());
    if (sub.isHidden() && !insideHidden && !onTheWay) continue;
    auto* item = new QListWidgetItem(closed, indentStep.repeated(depth) + sub.fileName(), this);
    item->setData(kPathRole, sub.absoluteFilePath());
  }
  setCurrentItem(current);
}

}  // namespace kelvora::setup
