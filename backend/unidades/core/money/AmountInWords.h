#pragma once
// Amounts spelled in Spanish words for printed documents and payment rows. The
// blanks the routines produce are part of the stored text: callers keep them.

#include <QString>
#include <cstdint>

QString HundredsInWords(int n);
QString NumberInWords(int64_t a);
// currency 1 pesos, 2 US dollars, any other code no currency words.
QString AmountInWords(int currency, double amount);
