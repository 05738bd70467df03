// Precompiled header shared by the libraries: the heavy, stable headers.
#pragma once
#include <QString>
#include <QStringList>
#include <QDateTime>
#include <QDate>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <variant>
