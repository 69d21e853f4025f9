#pragma once
// The JSON payloads of the cloud's upload operations, always the text of an array.
//
// - column style: one member per column, in column order, keyed by the column's
//   upper-case name, every value a string (null -> "", numbers with '.', dates
//   "yyyy-mm-dd");
// - typed style: fixed keys; identifiers and flags as integers, amounts and
//   quantities as numbers, dates "yyyy-mm-dd", times "hh:mm:ss", texts as strings.

#include <QByteArray>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>

namespace qv::cloud {

using Json = nlohmann::ordered_json;

// A column value as the column style writes it.
QString columnText(const QVariant &value);
// The record's columns in order, keyed by their upper-case names.
Json columnObject(const QSqlRecord &record);
// Typed-style values.
Json jsonText(const QVariant &value);
Json jsonInt(const QVariant &value);
Json jsonNumber(const QVariant &value);   // amounts: the stored four decimals
Json jsonQuantity(const QVariant &value); // quantities: the stored double
Json jsonDate(const QVariant &value);
Json jsonTime(const QVariant &value);
// The array's text, UTF-8 (characters it cannot carry replaced).
QByteArray arrayText(const Json &array);
// One object as a one-element array's text (dataMain).
QByteArray singleArrayText(const Json &object);

} // namespace qv::cloud
