// The native channel tree.
#include "gexfw/hptreewidget.h"

GexHPTreeWidget::GexHPTreeWidget(QGraphicsItem* parent) : QGraphicsWidget(parent) {}

GexHPTreeWidget::~GexHPTreeWidget() = default;
