#pragma once
// Action codes and reason texts of the audit log (BITACORA.USE_TIPO and MOTIVO).
//
// Every writer goes through TdmDatalocal::insert_historial with one of these
// codes and, as the reason, one of these texts followed by the name, folio or
// amount it speaks of. The action names live in bitacora_cat_act, a seed
// catalogue of every new database. No caller writes code 2. The item-list
// detail of codes 3-6, 8, 9 and 22 is one line per item,
// "id|qty|short description|price|tax|line total|real price", amounts as "$,.00".

namespace qv::audit {

enum Code {
    Respaldo = 1,
    CuentaEliminada = 3,    // parked record deleted or a stored document cancelled
    CuentaAbierta = 4,
    CuentaEditada = 5,
    ProductosAgregadosCuenta = 6,
    EstatusMesa = 7,
    TransferenciaMesa = 8,
    CobroOPago = 9,
    ProductoEliminadoCuenta = 10,
    ConfiguracionGeneral = 11, // general or mail settings
    ConfiguracionLocal = 12,
    ProductoEliminado = 13,
    ProductoAgregado = 14,
    ProductoModificado = 15,
    ClienteEliminadoOReinicio = 16,
    ClienteAgregado = 17,
    ClienteModificado = 18,
    UsuarioAgregado = 19,
    UsuarioModificado = 20,
    UsuarioEliminado = 21,
    VentaAbandonada = 22,
    EntradaCapturada = 23,
    SalidaCapturada = 24,
    PrecioModificado = 25,
    DocumentoGuardado = 26,
};

namespace text {
inline constexpr char Respaldo[] = "Se respaldo la información";
inline constexpr char CuentaEliminada[] = "SE ELIMINO CUENTA : ";
inline constexpr char EsperaEliminada[] = "Eliminación del registro en espera de : ";
inline constexpr char EliminacionTrasEntrega[] = "Eliminación despues de la entrega : ";
inline constexpr char EliminacionCuentaTrasEntrega[] = "Eliminación del registro despues de la entrega cuenta : ";
inline constexpr char NotaCancelada[] = "Se canceló la nota de venta folio : ";
inline constexpr char FacturaCancelada[] = "Se canceló la factura : ";
inline constexpr char ComplementoCancelado[] = "Se canceló el complemento : ";
inline constexpr char CuentaAbierta[] = "SE ABRIÓ CUENTA : ";
inline constexpr char MesaAbierta[] = "SE ABRIO MESA/CUENTA : ";
inline constexpr char CuentaEditada[] = "SE EDITÓ CUENTA : ";
inline constexpr char ProductosAgregadosCuenta[] = "SE AGREGÓ PRODUCTOS A LA CUENTA : ";
inline constexpr char EstatusMesa[] = "SE CAMBIO EL ESTATUS "; // + state + DeLaMesa + table
inline constexpr char DeLaMesa[] = " DE LA MESA: ";
inline constexpr char TransferenciaMesa[] = "SE TRANFIRIO MESA "; // + table + AMesa + table
inline constexpr char AMesa[] = " A MESA ";
inline constexpr char CuentaCobrada[] = "Se cobro la cuenta : ";
// PagoAgregado + amount + ConFecha + date + EnHorario + time + ParaCliente + client
inline constexpr char PagoAgregado[] = "SE AGREGÓ EL PAGO DE ";
inline constexpr char ConFecha[] = "CON FECHA AL ";
inline constexpr char EnHorario[] = " EN EL HORARIO DE ";
inline constexpr char ParaCliente[] = " PARA EL CLIENTE : ";
// ProductoQuitado + Cantidad + qty + Producto + description + DeLaCuenta + account (+ line break and reason)
inline constexpr char ProductoQuitado[] = "Se eliminó ";
inline constexpr char Cantidad[] = "Cantidad : ";
inline constexpr char Producto[] = "  Producto : ";
inline constexpr char DeLaCuenta[] = " de la cuenta ";
inline constexpr char ConfiguracionGeneral[] = "SE MODIFICÓ LA CONFIGURACIÓN GENERAL";
inline constexpr char DatosCorreo[] = "Se modificó los datos del correo.";
inline constexpr char ConfiguracionLocal[] = "SE MODIFICÓ LA CONFIGURACIÓN LOCAL";
// ProductoBorrado + description + DelCatalogo
inline constexpr char ProductoBorrado[] = "Se eliminó el producto : [";
inline constexpr char DelCatalogo[] = "] del catalogo";
inline constexpr char ProductoAgregado[] = "SE AGREGO PRODUCTO : ";
inline constexpr char ProductoModificado[] = "SE MODIFICÓ PRODUCTO : ";
// ExistenciaModificada + product + Con + quantity
inline constexpr char ExistenciaModificada[] = "SE MODIFICÓ :  ";
inline constexpr char Con[] = " CON ";
// Recogidos + quantity + RecogidosCliente + client
inline constexpr char Recogidos[] = "SE RECOGIERON ";
inline constexpr char RecogidosCliente[] = " PRODUCTO(S) CON EL CLIENTE ";
inline constexpr char AjusteMasivo[] = "MODIFICACIÓN POR MEDIO DEL AJUSTE MASIVO DE INVENTARIOS";
inline constexpr char ClienteEliminado[] = "Se elimino al cliente : ";
inline constexpr char SistemaReiniciado[] = "SE RECONFIGURÓ/RESETEO SISTEMA Y CATALOGOS.";
inline constexpr char ClienteAgregado[] = "SE AGREGO AL CLIENTE : ";
inline constexpr char ClienteModificado[] = "SE MODIFICÓ AL CLIENTE : ";
inline constexpr char UsuarioAgregado[] = "SE AGREGO USUARIO : ";
inline constexpr char UsuarioModificado[] = "SE MODIFICÓ USUARIO : ";
inline constexpr char UsuarioEliminado[] = "SE ELIMINO AL USUARIO : ";
inline constexpr char VentaAbandonada[] = "SE CANCELÓ LA VENTA ANTES DE FINALIZARLA. ";
inline constexpr char FacturaAbandonada[] = "SE CANCELÓ LA FACTURA ANTES DE FINALIZARLA [MÓDULO FACTURACIÓN]. ";
inline constexpr char EntradaCapturada[] = "SE CAPTURÓ UNA ENTRADA DE PRODUCTOS.";
inline constexpr char SalidaCapturada[] = "SE CAPTURÓ UNA SALIDA DE PRODUCTOS.";
inline constexpr char PrecioModificado[] = "SE MODIFICÓ PRECIO : ";
inline constexpr char NotaGuardada[] = "Se guardo la nota de venta con folio ";
inline constexpr char PedidoGuardado[] = "Se guardo el pedido con folio ";
inline constexpr char CotizacionGuardada[] = "Se guardo la cotización con folio ";
inline constexpr char Cliente[] = " Cliente : ";
} // namespace text

} // namespace qv::audit
