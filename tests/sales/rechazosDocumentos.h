// What a piece of work raised, for the tables of refusals of the quote,
// order and creation tests: "" when it passed, else the exception's class
// and message ("EStop:Cliente Bloqueado: 5").
#pragma once

#include "framework/data/kxExceptions.h"

#include <QString>
#include <functional>
#include <string>

namespace rechazos {

inline std::string Rechazo(const std::function<void()>& trabajo)
{
    try {
        trabajo();
        return {};
    } catch (const EkxBase& e) {
        return (QString::fromLatin1(e.ClassName()) + u':' + e.Message()).toStdString();
    }
}

inline bool Empieza(const std::string& texto, const std::string& inicio) { return texto.rfind(inicio, 0) == 0; }

} // namespace rechazos
