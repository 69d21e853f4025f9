/*
 * Holds the ribbon and the application menu as two constant tables and does nothing else: no
 * widget is made and no click is connected here. A tab contains bars and a bar contains buttons,
 * each level giving an object name and then a caption. The tables list the full set of entries,
 * whatever the user's rights; privilegeTable and operationsButtons in RibbonRules.cpp say
 * separately, by the same names, which ones are shown. Changing a name or the order of the tabs
 * therefore affects code outside this table.
 */
#include "main/ribbon/RibbonLayout.h"

namespace qv::mainwin {

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and repeated calls cost nothing. The strings are pointers to literals, so copying an entry
// copies no text and leaves nothing to free.
const std::vector<RibbonTab> &ribbonTabs()
{
    // The position of a tab is part of its meaning, because workAreaForTab picks the work area by
    // index. "Reportes" is index 8 and gets pnViewer; a tab inserted before it would move it to 9,
    // which gets gridUser. Add new tabs at the end, or change that switch together with this list.
    // Buttons and bars have no such tie and are identified by name: "Exportar" is the caption of
    // four different buttons, so a caption cannot identify one.
    static const std::vector<RibbonTab> tabs = {
        {"tabOperaciones", "Operaciones",
         {{"dxBarManager1Bar5", "Operaciones",
           {{"cmdOperVentas", "Ventas y facturación"}, {"cmdconvertirOnlineAventas", "Procesar ventas moviles"},
            {"cmdBillMod", "Módulo Facturación"}, {"cmdComplexOper", "Complementos de pago"},
            {"cmdCajero", "Módulo cajero"}, {"dxBarLargeButton7", "Módulo de gastos"},
            {"cmdImportador", "Importador de productos"}, {"cmdProductosPre", "Base de datos precargada"},
            {"cmAjusteInv", "Ajuste de inventario"}, {"cmdMesas", "Módulo de Mesas"},
            {"cmdBarberia", "Servicios barbería"}}},
          {"barFormatos", "Formatos",
           {{"cmdFormatProv", "Formato de proveedores"}, {"cmdFormatProductos", "Formato de productos"},
            {"cmdFormatClient", "Formato de clientes"}}}}},
        {"tabPedidos", "Pedidos",
         {{"dxBarManager1Bar12", "Pedidos",
           {{"dxBarLargeButton15", "Trazabilidad"}, {"dxBarLargeButton10", "Capturar pedidos"},
            {"cmdFinalizados", "Pedidos finalizados"}, {"cmdCalendario", "Calendario de pedidos"}}},
          {"barPedidosSDK", "Entregas",
           {{"cmdAsignarChofer", "Entrega de productos"}, {"dxBarLargeButton11", "Listado de ventas"}}}}},
        {"tabClientes", "Clientes",
         {{"barClientes", "Opciones de clientes",
           {{"lblClientAdd", "&Nuevo"}, {"lblClientEdit", "&Editar"}, {"lblClientDelete", "E&liminar"},
            {"cmdImportClientes", "Importar"}, {"cmdSaldos", "Saldos"},
            {"cmdAjustarBDC", "Transferir clientes entre BD"}, {"cmdRelationprod", "Relacionar productos"},
            {"dxBarLargeButton16", "Exportar"}, {"cmdRFotos", "Relacionar imagenes"},
            {"cmdPrinterTarjeta", "Imprimir Tarjeta"}}}}},
        {"tabVehiculos", "Vehículos",
         {{"barVehiculosEdicion", "Edición",
           {{"cmdVehiculosadd", "Agregar"}, {"cmdVehiculosedit", "Editar"}, {"cmdVehiculosDelete", "Eliminar"}}},
          {"barVehiculosServicios", "Servicios",
           {{"cmdInVh", "Nueva hoja de servicio"}, {"cmdHistoricoV", "Histórico de vehículos"}}}}},
        {"tabProveedor", "Proveedores",
         {{"barProveedores", "Opciones de proveedores",
           {{"lblProvAdd", "&Nuevo"}, {"lblProvEdit", "&Editar"}, {"lblProvDelete", "E&liminar"},
            {"cmdImportProv", "Importar"}, {"dxBarLargeButton17", "Exportar"}}}}},
        {"tabProductos", "Productos",
         {{"barProductos", "Opciones de productos",
           {{"lblProdAdd", "&Nuevo"}, {"lblProdEdit", "&Editar"}, {"cmdProdDelete", "E&liminar"},
            {"cmdImagenes", "Imagenes adicionales"}, {"cmdConsutarprecios", "Consultar precios"},
            {"cmdExportEx", "Exportar"}, {"cmdImport", "Importar"}, {"dxBarLargeButton3", "Sin Existencias"},
            {"cmdHistoricoprod", "Historial de productos"}, {"cmdOnVirtual", "Virtualizar "},
            {"cmdOffVirtual", "No virtualizar"}, {"cmdEnvases", "Envases"}, {"cmdLotes", "Ver lotes"}}},
          {"barEstatus", "Estatus", {{"cmdFiltro", "Filtrar"}, {"cmdEstatus", "Activos"}}}}},
        {"tabAlmacen", "Almacén",
         {{"barAlmacen", "Opciones almacén",
           {{"lblInvIn", "&Entrada"}, {"lblInvOut", "&Salida"}, {"lblInvRecalc", "&Recalcular precios"},
            {"lblMassEdit", "Ajuste de precios"}, {"lblViewInHIst", "Historial de entradas"},
            {"lblViewOutHist", "Historial de salidas"}, {"lblViewIOHist", "Historial de E/S por producto"},
            {"cmdAjuste", "Consultar ajustes"}, {"cmdajustarBD", "Transferir entre Bases de Datos"},
            {"cmdAsoc", "Asociacion"}, {"cmdentrega", "Área de entrega"}, {"cmdRentalarge", "Renta del producto"},
            {"cmdComfigB", "LLenado de garrafones"}}}}},
        {"tabDocumentos", "Área de ventas",
         {{"barDocumentos", "Opciones de documentos",
           {{"lblDocNew", "&Ventas y otros documentos"}, {"cmdFilter", "&Filtrar"}, {"cmdPrint", "Imprimir"},
            {"dxBarLargeButton6", "Exportar"}, {"cmPaymentSt", "Estatus pagado"}, {"cmdCancelbill", "Cancelar registro"},
            {"cmdEnviarEmail", "Enviar por correo"}, {"cmdApartado", "Editar registro"},
            {"cmdSendAdd", "Entregar apartados"}, {"cmdInfodetail", "Información detalle"},
            {"cmdStatusCancel", "Estatus cancelación"}, {"cmdConsultaSoliitudes", "Solicitudes de cancelación"}}}}},
        {"tabReportes", "Reportes",
         {{"barReportes", "Opciones de reportes",
           {{"cmdEditorReportes", "Diseñador de reportes"}, {"cmdAdminreport", "Configurar"},
            {"cmdZoomP", "Incrementar Zoom"}, {"cmdZoomN", "Disminuir Zoom"}, {"cmdZoom75", "Vista al 75%"},
            {"cmdHelpReport", "Info del reporte"}}},
          {"barNavegacion", "Opciones de navegación",
           {{"cmdFirst", "Primera"}, {"cmdPriori", "Anterior"}, {"cmdNext", "Siguiente"}, {"cmdLast", "Última"},
            {"cmdPrintReport", "Imprimir"}, {"dxBarLargeButton1", "Enviar"}}}}},
        {"tabUser", "Usuarios",
         {{"barUsuarios", "Usuarios",
           {{"cmdAddUser", "Agregar"}, {"cmdEditUser", "Editar"}, {"cmdDeleteUser", "Eliminar"}}},
          {"dxconfigAppMesas", "App de mesas", {{"cmdconfig", "Configurar areas app"}}}}},
        {"tabConfiguraciones", "Configuraciones",
         {{"barConfiguraciones", "Área de configuraciones",
           {{"cmdConfigG", "Configuración  general"}, {"cmdSetup", "Configuración terminal"},
            {"cmdConfigCobran", "Configurar cobranza"}, {"cmdCatMan", "Catálogos"}, {"cmdEmail", "Correo"},
            {"cmdSQLEditor", "Editor SQL"}, {"cmdRespaldar", "Respaldar"}, {"cmdListConex", "Conexiones"},
            {"cmdRemoto", "Control remoto"}}}}},
    };
    // Names are matched as text, which the compiler cannot check. Spellings such as lblViewInHIst
    // and cmdConsutarprecios occur letter for letter in privilegeTable, so a rename has to be made
    // in both places. Name and caption are both const char *, so swapping them would compile too.
    // The names are plain ASCII, while captions may hold accents, as in "Almacén", and need the
    // source's own encoding when turned into a QString. An & in a caption is Qt's mark for the
    // shortcut letter: "E&liminar" picks the l.
    return tabs;
}

// A flat list, without tabs or bars, kept in a static like the ribbon's own table.
const std::vector<RibbonButton> &applicationMenu()
{
    // The rights rules reach into this menu as well: btnInNube and cmdRefresh have rows in
    // privilegeTable, so their names must stay in step with it. None of these names is used by a
    // ribbon button, which lets one lookup by name cover both tables.
    static const std::vector<RibbonButton> menu = {
        {"cmdSinc1", "Sincronizar información"},    {"cmdListpedidosonline", "Lista de pedidos online"},
        {"btnInNube", "Abrir servidor para App"},   {"cmdRefresh", "Reconfigurar sistema"},
        {"btnlrgserver", "Cambiar de BD"},          {"cmdFondoCaja", "Fondo de caja"},
        {"dxBarLargeButton9", "Imprimir varias notas"}, {"cmdRecoger", "Productos para pasar a recoger"},
        {"cmdClose", "Salir"},
    };
    return menu;
}

} // namespace qv::mainwin
