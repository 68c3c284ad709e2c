#include "gexfw/hptreewidget.h"

#include <QString>
#include <QStringList>

#include "gexfw/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

platform::Recorder<QString, QStringList>& treeLog() {
    static auto* log = new platform::Recorder<QString, QStringList>;
    return *log;
}

}  // namespace

GexHPTreeWidget::GexHPTreeWidget(QWidget* parent) : QWidget(parent) {}

GexHPTreeWidget::~GexHPTreeWidget() = default;

void GexHPTreeWidget::expandAllFolders() {
    treeLog().record(objectName() + QStringLiteral(".expandAllFolders"));
}

void GexHPTreeWidget::collapseAllFolders() {
    treeLog().record(objectName() + QStringLiteral(".collapseAllFolders"));
}

namespace gexfw::testing {

QStringList treeCalls() {
    return treeLog().calls();
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetTrees() {
    treeLog().clear();
}

}  // namespace gexfw::detail
