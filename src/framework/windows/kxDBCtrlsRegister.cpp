// Part of unit kxDBCtrls: the data controls as classes of stored designs.
#include "framework/windows/kxDBCtrls.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDSheet.h"

namespace {

template <class W>
void RegisterWidget()
{
    RegisterComponentClass(W::staticMetaObject, [](QObject* parent) -> QObject* {
        auto* w = new W(qobject_cast<QWidget*>(parent));
        // A stand-alone instance has the size of a child one, so that the
        // sizes a text leaves out are the same.
        if (!parent) w->resize(100, 30);
        return w;
    });
}

} // namespace

void RegisterDataControlClasses()
{
    RegisterComponentClass(TDataSource::staticMetaObject, [](QObject* parent) -> QObject* { return new TDataSource(parent); });
    RegisterWidget<TkxDBEdit>();
    RegisterWidget<TkxDBText>();
    RegisterWidget<TkxDBFieldLabel>();
    RegisterWidget<TkxDataSheet>();
    RegisterDataSheetRows();
}
