#pragma once
// Rules of the product capture windows TfrmAddServicios ("Agregar servicios":
// a kitchen round of an account, or a quick sale) and TfrmAddServiciosTouch
// (the cashier's touch picker): their category and product cards, the search,
// and the save of a round or a quick sale.
//
// - A search binds its text; it lists active products of categories not barred
//   from sale whose trimmed description or barcode holds the text, any case.
// - The best sellers ("MAS VENDIDOS", category -1) count the quantities of
//   notes and invoices (document classes 0 and 1) dated in the last 30 days,
//   today included; quotations, orders and returns do not count.
// - A round goes through TdmDatalocal::save_dataespera: its numbers are drawn
//   under the account's edit lock and, once it is stored, it prints as kitchen
//   tickets (template 1025), one per print area. A quick sale charges through
//   TdmDatalocal::save_documento_notas.

#include "core/money/Currency.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

namespace qv::accounts {

inline constexpr int BestSellers = -1;

struct CategoryCard {
    int id = 0;
    QString name;
};
// Categories shown (b_show = 1) by name; `bestSellers` puts "MAS VENDIDOS"
// (id -1) first. Throws qv::DbError.
std::vector<CategoryCard> categoryCards(const QSqlDatabase &main, bool bestSellers);

struct ProductCard {
    int id = 0;
    QString code, desc;
    double stock = 0;
    QByteArray picture;
    bool weighted = false;
    double sold = 0; // best sellers only
};
// The cards of category `category`: above 0 its products; 0 or below a search
// for `search`; BestSellers the `top` most sold. Throws qv::DbError.
std::vector<ProductCard> productCards(const QSqlDatabase &main, int category, const QString &search, int top);

// Card appearance from CONFIG row 1.
struct CardLook {
    int pictureFit = 0; // 0 fill, 1 fit, 2 normal, 3 proportional stretch, 4 stretch
    int pictureLines = 0, codeLines = 0, descLines = 0, categoryLines = 0;
    bool showPicture = false, showCode = false;
    int topSellers = 0;
};
CardLook cardLook(const QSqlDatabase &main);

// Quick-sale modes of TfrmAddServicios' Tag.
enum CaptureMode { AccountRound = 0, QuickSaleTables = 1000, QuickSaleMain = 2000 };
inline bool isQuickSale(int tag) { return tag == QuickSaleTables || tag == QuickSaleMain; }

inline constexpr char NoGuardado[] = "El registro no se pudo guardar";
inline constexpr char SinCodigo[] = "No se ha capturado el código del producto";
inline constexpr char NotaSinConceptos[] = "La nota no contiene conceptos.";
inline constexpr char VentaRapida[] = "VENTA RÁPIDA";

enum class CaptureOutcome { Nothing, Saved, Failed };
// The charge of a quick sale: save_documento_notas for record 0 of client
// `client` with these totals, waiter the logged user, a quick-sale record made
// first, cash and stock discounted. True when the note was saved.
using QuickSaleCharge = std::function<bool(int client, Currency total, Currency sub, Currency tax)>;
// "Guardar" on the main data modules: the stock check, then the quick sale's
// charge or the round appended to `idEspera` with its audit row (code 6 when
// `addingToAccount`, else 4 for a newly opened account). Saved leaves the
// working copy empty; Nothing and Failed leave it as it was.
CaptureOutcome saveCapture(int tag, int idEspera, bool addingToAccount, const QString &cuenta, bool multiTax,
                        const QuickSaleCharge &charge);

} // namespace qv::accounts
