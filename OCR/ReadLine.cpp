/*
 * Builds a word's text and box and a line's text from the symbols at each call, so edited symbols
 * need no refresh.
 */
#include "OCR/ReadLine.h"

#include <QStringList>

namespace OCR {

QString ReadLine::Word::text() const
{
    QString text;
    for (const Symbol& symbol : symbols)
        text += symbol.text;
    return text;
}

QRect ReadLine::Word::box() const
{
    QRect box;
    // Uniting with a null box changes nothing, so symbols of unknown place are passed over.
    for (const Symbol& symbol : symbols)
        box = box.united(symbol.box);
    return box;
}

QString ReadLine::text() const
{
    QStringList texts;
    for (const Word& word : words)
        texts << word.text();
    return texts.join(QLatin1Char(' '));
}

} // namespace OCR
