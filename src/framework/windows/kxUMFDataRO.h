// Unit kxUMFDataRO: the read-only variant of the record window.
#pragma once

#include "framework/windows/kxUMFData.h"

// The read-only record window: it never asks before closing.
class TkxMFDataRO : public TkxMFData {
    Q_OBJECT
public:
    using TkxMFData::TkxMFData;
    void mfOnCreate() override;
    bool CloseQuery() override { return true; }
    bool QueryEscape() override { return true; }
};
