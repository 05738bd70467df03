// Small enumerations shared by the database layer and the dataset model.
#pragma once

#include <cstdint>

// Database backends of a profile.
enum class TkxBackend : uint8_t { SQLite, PostgreSQL };

// Field data types, numbered as the dataset library numbered them; saved
// designs, customer-defined fields and report definitions store the numbers.
enum class TFieldType : int {
    Unknown = 0,
    String = 1,
    Smallint = 2,
    Integer = 3,
    Word = 4,
    Boolean = 5,
    Float = 6,
    Currency = 7,
    BCD = 8, // the currency columns: values are Money
    Date = 9,
    Time = 10,
    DateTime = 11,
    AutoInc = 14,
    Blob = 15,
    Memo = 16,
    Largeint = 25,
};
