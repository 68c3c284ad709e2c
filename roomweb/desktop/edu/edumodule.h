// The page object "Edu" of desktop sharing: made by the root with the root as parent,
// which alone owns it. Only its place in the tree is here so far; the sharing controller
// comes with desktop sharing's own work.
#pragma once

#include <QObject>

class EduModule : public QObject {
    Q_OBJECT
public:
    // Sets the parent's property "Edu" to this object.
    explicit EduModule(QObject* parent);
    ~EduModule() override;
};
