/*
 * Turns a text into barcode geometry with the Zint library. The symbology name is mapped to a Zint
 * id, Zint encodes the data in memory, and the resulting rectangles are copied into a BarcodeShape
 * that no longer depends on Zint.
 */
#include "report_barcode.h"

#include <zint.h>

namespace QvReport {

namespace {

int symbologyId(const QString &name)
{
    if (name == QLatin1String("code128"))
        return BARCODE_CODE128;
    if (name == QLatin1String("code39"))
        return BARCODE_CODE39;
    // The EAN names share one id; Zint picks the variant from the number of digits, not from the
    // name.
    if (name == QLatin1String("ean13") || name == QLatin1String("ean8") || name == QLatin1String("ean"))
        return BARCODE_EANX;
    if (name == QLatin1String("upca"))
        return BARCODE_UPCA;
    if (name == QLatin1String("qr"))
        return BARCODE_QRCODE;
    return -1;
}

} // namespace

std::shared_ptr<BarcodeShape> encodeBarcode(const QString &symbology, const QString &data, QString *error)
{
    const int id = symbologyId(symbology);
    if (id < 0) {
        if (error)
            *error = QStringLiteral("tipo desconocido \"%1\"").arg(symbology);
        return nullptr;
    }
    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol) {
        if (error)
            *error = QStringLiteral("sin memoria");
        return nullptr;
    }
    symbol->symbology = id;
    // Zint adds no readable line of its own; BarcodeShape::text carries it instead.
    symbol->show_hrt = 0;
    symbol->input_mode = UNICODE_MODE;
    if (id == BARCODE_QRCODE)
        symbol->option_1 = 2; // error correction level M
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), 0);
    std::shared_ptr<BarcodeShape> shape;
    // Codes below ZINT_ERROR are warnings, and the symbol is still used.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
    } else {
        shape = std::make_shared<BarcodeShape>();
        shape->width = symbol->vector->width;
        shape->height = symbol->vector->height;
        shape->square = id == BARCODE_QRCODE;
        for (zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
            shape->bars.emplace_back(r->x, r->y, r->width, r->height);
    }
    // This frees the vector and its rectangles, so they must be copied, and errtxt read, before
    // it.
    ZBarcode_Delete(symbol);
    return shape;
}

} // namespace QvReport
