// A caption showing a field's display text for the current record.
#pragma once

#include "TFieldDataLink.h"

#include <QLabel>

class TDBText : public QLabel, public TDataAware {
    Q_OBJECT
public:
    explicit TDBText(QWidget* parent = nullptr, const QString& name = {});
};
