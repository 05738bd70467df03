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
        return new W(qobject_cast<QWidget*>(parent));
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
