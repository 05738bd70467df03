// Part of unit kxDesign: the stand-in of a report's data set in a stored
// report design. It holds no records and never opens (no fields, no
// records; opening leaves it closed); it only carries the name of the data
// set it stands for, so that the stored text names the data sets of the
// report and holds none of their data.
#pragma once

#include "framework/data/kxDataSet.h"

#include <QObject>

class TkxDesignDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TkxDesignDataSet(QObject* owner = nullptr);

protected:
    void DoEvent(TDataSetEvent event) override;
    void InternalOpen() override;
};

// Registers the stand-in as a class of stored designs.
void RegisterDesignDataSetClass();
