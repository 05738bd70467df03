// What every registry of classes by name shares: the name a class is
// registered under, taken from the type itself, and the refusal of a
// second, different class under a name already taken.
//
// A library registers its classes from its descriptor (TkxLibrary::Register):
// RegisterDataComponentClass<TdcClientes>() writes the class once, as a
// type, and registers it under "TdcClientes". Classes live in their area's
// namespace, so two areas may each have a class of one name; where such a
// class is opened by name, its key carries the area (KxQualifiedClassName:
// "sales::TpuAsiento"), registered with the explicit-name form.
#pragma once

#include <QString>

#include <typeinfo>

// The class name of a type without its namespaces ("TdcClientes"), or with
// them ("sales::TdcClientes").
QString KxTypeName(const std::type_info& type, bool qualified = false);
// The same, unqualified, as a text that lives as long as the process (for
// the ClassName() of the bases whose classes are registered by name).
const char* KxTypeNameText(const std::type_info& type);
template <class T>
QString KxClassName()
{
    return KxTypeName(typeid(T));
}
template <class T>
QString KxQualifiedClassName()
{
    return KxTypeName(typeid(T), true);
}

// Throws EDatabaseError naming the kind of registry ("componente de datos",
// "ventana", ...), the name and the library whose registration is running:
// "El nombre TdcClientes (componente de datos) de la biblioteca sales ya
// está registrado".
[[noreturn]] void RaiseNameTaken(const QString& kind, const QString& name);
