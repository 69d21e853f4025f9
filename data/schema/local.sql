-- Embedded per-terminal database (SQLite). One statement per group, each ending with ";" at line end.

-- Terminal configuration: data sources, serial devices, extra printers, own templates, set-up flag
CREATE TABLE config (
  id INTEGER PRIMARY KEY,
  id_terminal INTEGER DEFAULT 1,
  name_terminal VARCHAR(20),
  printer_tickets VARCHAR(100),
  printer_non_tickets VARCHAR(100),
  printer_marbs VARCHAR(100),
  preview_ticket INTEGER DEFAULT 0,
  preview_report VARCHAR(20) DEFAULT '0',
  preview_marbs VARCHAR(20) DEFAULT '0',
  phw_scale_use BOOLEAN DEFAULT 0,
  phw_scale_comport VARCHAR(4),
  phw_scale_speed VARCHAR(6),
  phw_scale_databits VARCHAR(2),
  phw_scale_parity VARCHAR(10),
  phw_scale_stopbits VARCHAR(2),
  phw_display_use BOOLEAN DEFAULT 0,
  phw_display_comport VARCHAR(4),
  phw_display_speed VARCHAR(6),
  phw_display_databits VARCHAR(2),
  phw_display_parity VARCHAR(10),
  phw_display_stopbits VARCHAR(2),
  db_host VARCHAR(100),
  db_path VARCHAR(250),
  db_name VARCHAR(55),
  db_user VARCHAR(20),
  db_pw VARCHAR(250),
  b_server INTEGER DEFAULT 0,
  RUTA_CER VARCHAR(250),
  RUTA_KEY VARCHAR(250),
  RUTA_RESPONSE VARCHAR(250),
  str_version VARCHAR(20),
  skin_view VARCHAR(35),
  b_respaldar INTEGER DEFAULT 0,
  B_VIRTUALKEY INTEGER DEFAULT 0,
  view_notif_pedientes INTEGER DEFAULT 0,
  img_croquis VARCHAR(450),
  bmodogrid INTEGER DEFAULT 0,
  bModoSoftware INTEGER DEFAULT 0,
  widthPanelPTV INTEGER DEFAULT 0,
  b_openWinservice INTEGER DEFAULT 0,
  NO_LETRAS_M_CAJERO INTEGER DEFAULT 0
);

CREATE TABLE config_hardware (
  n_tipo INTEGER PRIMARY KEY,
  b_use INTEGER DEFAULT 0,
  str_port VARCHAR(75),
  n_velocidad INTEGER DEFAULT 0,
  n_data_bits INTEGER DEFAULT 0,
  n_parity INTEGER DEFAULT 0,
  n_stop_bits INTEGER DEFAULT 0,
  str_ctrl_flujo VARCHAR(35),
  str_send VARCHAR(35),
  str_recive VARCHAR(35),
  str_name VARCHAR(75),
  n_restarchar INTEGER DEFAULT 0
);

CREATE TABLE config_otherprint (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name_print VARCHAR(255),
  activate INTEGER DEFAULT 0
);

CREATE TABLE config_firstrun (
  bFirstRun INTEGER DEFAULT 1,
  dtLast DATE
);

CREATE TABLE tbl_configkeytouch (
  id INTEGER PRIMARY KEY,
  b_tecladocobro INTEGER DEFAULT 0
);

-- Templates the terminal may print with a copy of its own
CREATE TABLE tbl_report (
  id_internal INTEGER,
  name VARCHAR(250),
  report BLOB,
  type_print INTEGER DEFAULT 0,
  head_ticket TEXT,
  foot_ticket TEXT,
  ini_ticket VARCHAR(40),
  fin_ticket VARCHAR(40)
);
CREATE INDEX ix_tbl_report_id_internal ON tbl_report (id_internal);

-- Report staging
CREATE TABLE reporte_bitacora (
  id INTEGER,
  date_ DATETIME,
  descripcion TEXT,
  tipo VARCHAR(100),
  notas_ TEXT,
  usuario VARCHAR(120),
  use_tipo INTEGER
);

CREATE TABLE tbl_reporteIndiceventas (
  desc_short VARCHAR(1500),
  code VARCHAR(100),
  price_cost NUMERIC,
  totalq DOUBLE,
  indice_ventas DOUBLE,
  marca VARCHAR(100),
  categoria VARCHAR(100),
  unidad VARCHAR(55),
  periodo VARCHAR(50),
  seq INTEGER,
  acomulado DOUBLE,
  price_costoProv NUMERIC,
  utilidad_ivaicluido NUMERIC,
  utilidad_siniva NUMERIC
);

CREATE TABLE tbl_kardex (
  doc_no VARCHAR(85),
  doc_date DATE,
  doc_time TIME,
  documento VARCHAR(50),
  qty DOUBLE,
  desc_short VARCHAR(1500),
  unitario NUMERIC,
  total NUMERIC,
  usuario VARCHAR(250),
  cliente_prov VARCHAR(250)
);

-- Cloud: service addresses and branch stock
CREATE TABLE tbl_urlservices (
  ID INTEGER PRIMARY KEY,
  url_name VARCHAR(500)
);

CREATE TABLE tbl_productosonline (
  id_producto INTEGER,
  id_sucursal INTEGER,
  code VARCHAR(45),
  barcode VARCHAR(45),
  code_ex VARCHAR(45),
  desc_short VARCHAR(255),
  inv_qty DOUBLE,
  price_cost NUMERIC,
  perc_tax INTEGER,
  clv_iva VARCHAR(50),
  clv_unidad VARCHAR(50),
  clv_producto VARCHAR(50),
  strUnidad VARCHAR(50),
  last_update VARCHAR(25),
  TasaSat VARCHAR(30),
  FactorSat VARCHAR(30),
  cambio NUMERIC,
  moneda VARCHAR(20),
  marca VARCHAR(95),
  categoria VARCHAR(95),
  grupo1 VARCHAR(95),
  grupo2 VARCHAR(95),
  notas TEXT,
  img_url1 VARCHAR(200),
  img_url2 VARCHAR(200),
  img_url3 VARCHAR(200),
  img_url4 VARCHAR(200),
  img_url5 VARCHAR(200)
);

-- Sale working copy: lines, their kit parts and their taxes
CREATE TABLE parts (
  id_prod INTEGER,
  seq INTEGER PRIMARY KEY,
  code VARCHAR(100),
  code_ex VARCHAR(100),
  barcode VARCHAR(100),
  qty DOUBLE DEFAULT 0,
  qty_Return DOUBLE DEFAULT 0,
  qty_Real DOUBLE DEFAULT 0,
  desc_short VARCHAR(1500),
  desc_long BLOB,
  price NUMERIC DEFAULT 0,
  total NUMERIC DEFAULT 0,
  tax NUMERIC DEFAULT 0,
  precio_real NUMERIC DEFAULT 0,
  price_ex NUMERIC DEFAULT 0,
  com_perc DOUBLE DEFAULT 0,
  id_doc INTEGER,
  is_kit BOOLEAN DEFAULT 0,
  unid VARCHAR(40),
  typeprod INTEGER DEFAULT 0,
  is_serial INTEGER DEFAULT 0,
  marca VARCHAR(30),
  modelo_ VARCHAR(30),
  id_status INTEGER DEFAULT 0,
  id_prom INTEGER DEFAULT 0,
  qty_prom DOUBLE DEFAULT 0,
  desc_prom VARCHAR(245),
  b_prom INTEGER DEFAULT 0,
  perc_desc DOUBLE DEFAULT 0,
  cDescIndividual NUMERIC DEFAULT 0,
  foto BLOB,
  b_new DOUBLE DEFAULT 0,
  qty_entregado DOUBLE DEFAULT 0,
  clv_unidad VARCHAR(35),
  clv_producto VARCHAR(35),
  f_virtual INTEGER DEFAULT 0,
  id_moneda INTEGER DEFAULT 1,
  cambio NUMERIC DEFAULT 1,
  moneda VARCHAR(15),
  clv_iva VARCHAR(20),
  tasa_cuota_iva VARCHAR(10),
  factor_iva VARCHAR(10),
  unitario_neto NUMERIC DEFAULT 0,
  importe_neto NUMERIC DEFAULT 0,
  monto_desc NUMERIC DEFAULT 0,
  b_talla INTEGER DEFAULT 0,
  id_talla INTEGER DEFAULT 0,
  obs_ VARCHAR(250),
  qty_sfavor DOUBLE DEFAULT 0,
  qty_inv DOUBLE DEFAULT 0,
  tax_neto NUMERIC DEFAULT 0,
  id_type_inv INTEGER DEFAULT 0,
  id_sucursal INTEGER DEFAULT 0,
  id_prodonline INTEGER DEFAULT 0,
  no_serial TEXT,
  b_print INTEGER DEFAULT 0,
  B_ESTATUS_COCINA INTEGER DEFAULT 0,
  impuestos VARCHAR(200),
  B_PRESTAMO_P INTEGER DEFAULT 0,
  precio_comparativo NUMERIC DEFAULT 0,
  peso_individual DOUBLE DEFAULT 0,
  peso_total DOUBLE DEFAULT 0,
  id INTEGER UNIQUE,
  b_pesado INTEGER DEFAULT 0,
  id_tax INTEGER DEFAULT 0,
  B_OBJIMP_ VARCHAR(15),
  b_caducidad INTEGER DEFAULT 0,
  dt_caducidad DATE,
  NO_LOTE VARCHAR(20),
  strdt_caducidad VARCHAR(20),
  id_lote INTEGER DEFAULT 0,
  id_proveedor INTEGER DEFAULT 0,
  id_precio INTEGER DEFAULT 0,
  str_precio VARCHAR(75),
  AREA_ENTREGA TEXT,
  B_TARIFARENTA INTEGER DEFAULT 0,
  B_CUENTA_PREDIAL INTEGER DEFAULT 0,
  NO_CUENTA_PREDIAL VARCHAR(45),
  B_ESTATUS_EXISTENCIA INTEGER DEFAULT 0,
  QTY_COMPRA DOUBLE DEFAULT 0,
  DESC_SUSTITUIDO VARCHAR(255),
  QTY_SUSTITUIDO DOUBLE DEFAULT 0,
  B_NO_SE_CUBRIO_QTY INTEGER DEFAULT 0,
  QTY_NO_CUBIERTO DOUBLE DEFAULT 0
);

CREATE TABLE parts_parts (
  id INTEGER PRIMARY KEY,
  seq INTEGER,
  qty DOUBLE DEFAULT 0,
  tipo INTEGER DEFAULT 0,
  desc_ VARCHAR(250),
  id_producto INTEGER DEFAULT 0,
  unitario NUMERIC DEFAULT 0,
  precio NUMERIC DEFAULT 0,
  NO_FRAC_UNIDAD INTEGER DEFAULT 0,
  B_PRINT INTEGER DEFAULT 0,
  notas_ VARCHAR(250)
);
CREATE INDEX ix_parts_parts_seq ON parts_parts (seq);

CREATE TABLE parts_impuestos (
  id INTEGER PRIMARY KEY,
  id_parts INTEGER,
  importe NUMERIC DEFAULT 0,
  tasaocuota VARCHAR(20),
  tipofactor VARCHAR(20),
  impuesto VARCHAR(20),
  base NUMERIC DEFAULT 0,
  importe_individual NUMERIC DEFAULT 0,
  order_ INTEGER DEFAULT 0
);
CREATE INDEX ix_parts_impuestos_parts ON parts_impuestos (id_parts);

-- Product editor staging
CREATE TABLE kit_parts (
  id_prod INTEGER,
  qty DOUBLE DEFAULT 0,
  ID_PRODMAIN INTEGER,
  nTipo INTEGER DEFAULT 0,
  name_desc VARCHAR(250),
  b_custom INTEGER DEFAULT 0,
  unitario NUMERIC DEFAULT 0,
  precio NUMERIC DEFAULT 0,
  NO_FRAC_UNIDAD INTEGER DEFAULT 0,
  unidad VARCHAR(55),
  qty_agranel DOUBLE DEFAULT 0,
  qty_presentacion DOUBLE DEFAULT 0
);

CREATE TABLE prices_shadow (
  id_product INTEGER NOT NULL,
  id_pdef INTEGER NOT NULL,
  price_name VARCHAR(25),
  percent DOUBLE DEFAULT 0,
  price NUMERIC DEFAULT 0,
  is_main INTEGER DEFAULT 0,
  id_cat INTEGER DEFAULT 0,
  B_PROVEEDOR INTEGER DEFAULT 0,
  id INTEGER,
  b_concat INTEGER DEFAULT 0,
  value_inc NUMERIC DEFAULT 0,
  validate_qty INTEGER DEFAULT 0,
  b_comparativo INTEGER DEFAULT 0,
  b_tarifarenta INTEGER DEFAULT 0,
  PRIMARY KEY (id_product, id_pdef)
);

CREATE TABLE PRICE_DEFINITIONS_MODS (
  ID_M INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_P INTEGER,
  ID_PD INTEGER,
  TIME_FROM TIME,
  TIME_TO TIME,
  F_MON INTEGER DEFAULT 0,
  F_TUE INTEGER DEFAULT 0,
  F_WED INTEGER DEFAULT 0,
  F_THU INTEGER DEFAULT 0,
  F_FRI INTEGER DEFAULT 0,
  F_SAT INTEGER DEFAULT 0,
  F_SUN INTEGER DEFAULT 0,
  PRICE_MOD NUMERIC DEFAULT 0
);

CREATE TABLE tmp_impuesto (
  id INTEGER,
  id_relacion INTEGER,
  id_tax INTEGER,
  desc_ VARCHAR(55),
  tasa VARCHAR(20),
  factor VARCHAR(20),
  clave VARCHAR(10),
  percent DOUBLE DEFAULT 0
);

CREATE TABLE tbl_tallascolores (
  id INTEGER PRIMARY KEY,
  code_color VARCHAR(35),
  clv_color VARCHAR(35),
  b_existe INTEGER DEFAULT 0,
  desc_ VARCHAR(245),
  precio_venta NUMERIC DEFAULT 0,
  precio_mayoreo NUMERIC DEFAULT 0,
  existencia DOUBLE DEFAULT 0,
  tallas VARCHAR(45),
  b_new INTEGER DEFAULT 0
);

CREATE TABLE PRICE_FORPROVEEDOR (
  ID INTEGER NOT NULL DEFAULT 0,
  NAME VARCHAR(45),
  PERCENT DOUBLE DEFAULT 0,
  IS_MAIN INTEGER NOT NULL DEFAULT 0,
  F_AUTOCREATE INTEGER NOT NULL DEFAULT 0,
  CAN_DEL INTEGER NOT NULL DEFAULT 0,
  B_NEW INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE PRODUCTS_PROMOS (
  id INTEGER PRIMARY KEY,
  typeprod INTEGER
);

-- Inventory working copies: entry, output and return lines, instalment plan, delivery lines, labels
CREATE TABLE in_items (
  id INTEGER PRIMARY KEY,
  id_prod INTEGER,
  qty DOUBLE DEFAULT 0,
  price NUMERIC DEFAULT 0,
  discount DOUBLE DEFAULT 0,
  price_orig NUMERIC DEFAULT 0,
  price_avg NUMERIC DEFAULT 0,
  id_docpart INTEGER,
  id_oper INTEGER,
  seq INTEGER,
  total NUMERIC DEFAULT 0,
  desc_short VARCHAR(190),
  code VARCHAR(35),
  code_ex VARCHAR(35),
  barcode VARCHAR(35),
  tax DOUBLE DEFAULT 0,
  qty_previo DOUBLE DEFAULT 0,
  qty_last DOUBLE DEFAULT 0,
  b_talla INTEGER DEFAULT 0,
  id_talla INTEGER DEFAULT 0,
  B_RECIBIDO INTEGER DEFAULT 0,
  ClaveUnidad VARCHAR(35),
  Unidad VARCHAR(35),
  ClaveProdServ VARCHAR(35),
  b_relation INTEGER DEFAULT 0,
  is_kit INTEGER DEFAULT 0,
  b_caducidad INTEGER DEFAULT 0,
  b_fechacad INTEGER DEFAULT 0,
  dt_caducidad DATE,
  strdt_caducidad VARCHAR(20),
  NO_LOTE VARCHAR(450),
  id_lote INTEGER DEFAULT 0,
  b_pesado INTEGER DEFAULT 0,
  b_preciolote INTEGER DEFAULT 0,
  id_prov INTEGER DEFAULT 0,
  precio_costo NUMERIC DEFAULT 0,
  precio_venta NUMERIC DEFAULT 0,
  obs_ VARCHAR(350),
  B_TARIFARENTA INTEGER DEFAULT 0,
  costo_anteriorNeto DOUBLE DEFAULT 0,
  costo_nuevo DOUBLE DEFAULT 0,
  b_updatecostprom INTEGER DEFAULT 0,
  price_nuevo DOUBLE DEFAULT 0,
  tax_nuevo DOUBLE DEFAULT 0,
  costo_leido NUMERIC,
  b_costoleido INTEGER DEFAULT 0
);

CREATE TABLE DOCUMENTS_CORRIDA (
  ID INTEGER,
  DATE_CREATE DATE,
  TIME_CREATE TIME,
  DATE_CORRIDA DATE,
  MONTO NUMERIC DEFAULT 0,
  RECARGO NUMERIC DEFAULT 0,
  PERC_MORATORIO INTEGER DEFAULT 0,
  MONTO_PENALIZACION NUMERIC DEFAULT 0,
  TOTAL_COBRAR NUMERIC DEFAULT 0,
  TIPO_COBRO INTEGER DEFAULT 0,
  SEQ INTEGER,
  ESTATUS INTEGER DEFAULT 0,
  DATE_COBRO DATE,
  b_select INTEGER DEFAULT 0
);

CREATE TABLE tbl_tmpmain (
  id_producto INTEGER DEFAULT 0,
  seq INTEGER,
  qty DOUBLE DEFAULT 0,
  precio_real NUMERIC DEFAULT 0,
  total NUMERIC DEFAULT 0,
  price NUMERIC DEFAULT 0,
  tax NUMERIC DEFAULT 0,
  desc_short VARCHAR(1500),
  unid VARCHAR(40),
  status INTEGER DEFAULT 0
);

CREATE TABLE tbl_tmprestmain (
  id INTEGER,
  name VARCHAR(250),
  name_org VARCHAR(250),
  seq INTEGER
);

CREATE TABLE tbl_tmprest (
  id_tmp INTEGER,
  seq INTEGER,
  qty DOUBLE DEFAULT 0,
  precio_real NUMERIC DEFAULT 0,
  total NUMERIC DEFAULT 0,
  price NUMERIC DEFAULT 0,
  tax NUMERIC DEFAULT 0,
  desc_short VARCHAR(1500),
  seq_inc INTEGER
);

CREATE TABLE tbl_codebar (
  id INTEGER,
  id_producto INTEGER,
  code VARCHAR(75),
  barcode VARCHAR(75),
  desc_short VARCHAR(254),
  price_main NUMERIC DEFAULT 0,
  talla VARCHAR(30),
  color VARCHAR(45),
  categoria VARCHAR(350),
  grupo1 VARCHAR(350),
  grupo2 VARCHAR(350),
  foto BLOB,
  b_caducidad INTEGER DEFAULT 0,
  dt_caducidad DATE,
  dt_empaque DATE,
  code_ex VARCHAR(75)
);

CREATE TABLE pmt_dtl (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  id_type INTEGER,
  ref VARCHAR(250),
  amount NUMERIC DEFAULT 0,
  id_accnt INTEGER,
  pmt_date DATE,
  target_accnt VARCHAR(250),
  notes_ TEXT
);

CREATE TABLE tbl_ordenentrega (
  id_prod INTEGER,
  qty DOUBLE DEFAULT 0,
  desc_short VARCHAR(1500),
  unidad VARCHAR(55),
  qty_entregado DOUBLE DEFAULT 0,
  procesar INTEGER DEFAULT 0,
  qty_salida DOUBLE DEFAULT 0,
  code VARCHAR(100),
  is_kit INTEGER DEFAULT 0,
  b_talla INTEGER DEFAULT 0,
  f_virtual INTEGER DEFAULT 0,
  id_talla INTEGER DEFAULT 0,
  id_type_inv INTEGER DEFAULT 0
);

-- CFDI staging for building and printing electronic documents
CREATE TABLE tblxml (
  id INTEGER PRIMARY KEY,
  serie_factura VARCHAR(25),
  folio VARCHAR(15),
  fecha VARCHAR(30),
  formaDePago VARCHAR(80),
  noCertificado VARCHAR(35),
  subTotal NUMERIC,
  CondicionesDePago VARCHAR(250),
  descuento NUMERIC,
  Moneda VARCHAR(10),
  total NUMERIC,
  total_word VARCHAR(200),
  tipoDeComprobante VARCHAR(95),
  metodoDePago VARCHAR(95),
  LugarExpedicion VARCHAR(115),
  fecha_expiracion DATE,
  str_fecha_expiracion VARCHAR(35),
  notas_ TEXT,
  strCancelado VARCHAR(35),
  clv_relacionuuids VARCHAR(150),
  emi_rfc VARCHAR(30),
  emi_nombre VARCHAR(200),
  emi_Regimen VARCHAR(175),
  emi_calle VARCHAR(115),
  emi_colonia VARCHAR(115),
  emi_municipio VARCHAR(95),
  emi_estado VARCHAR(95),
  emi_pais VARCHAR(85),
  emi_codigoPostal VARCHAR(15),
  emi_phone VARCHAR(30),
  emi_email VARCHAR(95),
  emi_localidad VARCHAR(75),
  dir_company_full VARCHAR(400),
  rec_rfc VARCHAR(30),
  rec_nombre VARCHAR(200),
  rec_calle VARCHAR(115),
  rec_colonia VARCHAR(115),
  rec_localidad VARCHAR(75),
  rec_municipio VARCHAR(95),
  rec_estado VARCHAR(95),
  rec_pais VARCHAR(85),
  rec_codigoPostal VARCHAR(15),
  rec_noInterior VARCHAR(25),
  rec_noExterior VARCHAR(25),
  rec_phone VARCHAR(30),
  rec_email VARCHAR(95),
  rec_regimen VARCHAR(175),
  rec_razon VARCHAR(175),
  UsoCFDI VARCHAR(250),
  dir_cliente_full VARCHAR(350),
  comp_version VARCHAR(10),
  comp_UUID VARCHAR(45),
  comp_FechaTimbrado VARCHAR(25),
  comp_selloCFD TEXT,
  noCertificadoSAT VARCHAR(25),
  selloSAT TEXT,
  cadena_cert_sat TEXT,
  CADENAQR TEXT,
  Version VARCHAR(10),
  TranspInternac VARCHAR(10),
  TotalDistRec VARCHAR(35),
  PesoBrutoTotal VARCHAR(20),
  UnidadPeso VARCHAR(20),
  NumTotalMercancias VARCHAR(20),
  PermSCT VARCHAR(35),
  NumPermisoSCT VARCHAR(35),
  NumCtaPago VARCHAR(150),
  img_QD BLOB
);

CREATE TABLE tblxmlitems (
  id_prod INTEGER,
  code VARCHAR(100),
  code_ex VARCHAR(100),
  barcode VARCHAR(100),
  qty DOUBLE,
  desc_short VARCHAR(1500),
  price NUMERIC,
  tax NUMERIC,
  total NUMERIC,
  unid VARCHAR(35),
  marca VARCHAR(35),
  subtotal NUMERIC,
  unitario_neto NUMERIC,
  importe_neto NUMERIC,
  monto_desc NUMERIC,
  clv_producto VARCHAR(45),
  clv_unidad VARCHAR(30),
  obs_ VARCHAR(250),
  list_series TEXT,
  impuestos VARCHAR(200),
  no_cuenta_predial VARCHAR(45)
);

CREATE TABLE tblxmlImp (
  id INTEGER,
  desc_ VARCHAR(35),
  monto NUMERIC
);

CREATE TABLE tblxmlUUIDSutituido (
  uuid VARCHAR(45)
);

CREATE TABLE tblxmlpago (
  TotalTrasladosBaseIVA16 NUMERIC,
  TotalTrasladosImpuestoIVA16 NUMERIC,
  TotalTrasladosBaseIVA8 NUMERIC,
  TotalTrasladosImpuestoIVA8 NUMERIC,
  TotalTrasladosBaseIVA0 NUMERIC,
  TotalTrasladosImpuestoIVA0 NUMERIC,
  TotalTrasladosBaseIVAExento NUMERIC,
  MontoTotalPagos NUMERIC,
  TotalRetencionesIVA NUMERIC,
  TotalRetencionesISR NUMERIC,
  TotalRetencionesIEPS NUMERIC,
  FechaPago VARCHAR(20),
  FormaDePagoP VARCHAR(80),
  MonedaP VARCHAR(10),
  Monto NUMERIC,
  RfcEmisorCtaOrd VARCHAR(20),
  CtaOrdenante VARCHAR(35),
  RfcEmisorCtaBen VARCHAR(20),
  CtaBeneficiario VARCHAR(35)
);

CREATE TABLE tblxmlRelacionado (
  IdDocumento VARCHAR(50),
  Folio VARCHAR(10),
  MonedaDR VARCHAR(5),
  MetodoDePagoDR VARCHAR(45),
  NumParcialidad VARCHAR(10),
  ImpSaldoAnt NUMERIC,
  ImpPagado NUMERIC,
  ImpSaldoInsoluto NUMERIC
);

CREATE TABLE tblxml_pagoDR (
  Id_docrelacion VARCHAR(75),
  BaseDR NUMERIC,
  ImpuestoDR VARCHAR(20),
  TipoFactorDR VARCHAR(20),
  TasaOCuotaDR VARCHAR(20),
  ImporteDR NUMERIC
);

CREATE TABLE tblxml_pagoP (
  BaseP NUMERIC,
  ImpuestoP VARCHAR(20),
  TipoFactorP VARCHAR(20),
  TasaOCuotaP VARCHAR(20),
  ImporteP NUMERIC
);

CREATE TABLE tblxmlpagosImpuestos (
  id_relation INTEGER,
  nSeq INTEGER,
  BaseDR NUMERIC,
  ImpuestoDR VARCHAR(15),
  TipoFactorDR VARCHAR(20),
  TasaOCuotaDR VARCHAR(20),
  ImporteDR NUMERIC,
  B_RETENCION INTEGER DEFAULT 0
);

CREATE TABLE tblxmlubicaciones (
  TipoUbicacion VARCHAR(20),
  RFCRemitenteDestinatario VARCHAR(25),
  NombreRemitenteDestinatario VARCHAR(275),
  FechaHoraSalidaLlegada VARCHAR(45),
  DistanciaRecorrida VARCHAR(20),
  Calle VARCHAR(275),
  NumeroExterior VARCHAR(35),
  NumeroInterior VARCHAR(35),
  Colonia VARCHAR(250),
  Localidad VARCHAR(250),
  Municipio VARCHAR(250),
  Estado VARCHAR(250),
  Pais VARCHAR(250),
  CodigoPostal VARCHAR(20)
);

CREATE TABLE tblxmlmercancia (
  BienesTransp VARCHAR(25),
  ClaveUnidad VARCHAR(20),
  Unidad VARCHAR(125),
  Cantidad VARCHAR(20),
  Descripcion VARCHAR(450),
  PesoEnKg VARCHAR(35),
  ValorMercancia VARCHAR(25),
  Moneda VARCHAR(25),
  MaterialPeligroso VARCHAR(20)
);

CREATE TABLE tblxmlautotransporte (
  ConfigVehicular VARCHAR(345),
  PlacaVM VARCHAR(35),
  AnioModeloVM VARCHAR(20),
  AseguraRespCivil VARCHAR(345),
  PolizaRespCivil VARCHAR(75)
);

CREATE TABLE tblxmlTiposFigura (
  TipoFigura VARCHAR(20),
  RFCFigura VARCHAR(35),
  NumLicencia VARCHAR(35),
  NombreFigura VARCHAR(345)
);

-- Main window: cloud payments applied at this terminal, never offered again
CREATE TABLE tbl_abonosonline_aplicados (
  id INTEGER PRIMARY KEY,
  notificado INTEGER NOT NULL DEFAULT 0
);

-- Cashier accounts: the working copy keeps each line's kitchen round and each
-- kit row's round, so an account written back keeps them
ALTER TABLE parts ADD COLUMN NO_COMANDA INTEGER DEFAULT 0;
ALTER TABLE parts ADD COLUMN DATE_COMANDA DATE;
ALTER TABLE parts ADD COLUMN TIME_COMANDA VARCHAR(20);
ALTER TABLE parts_parts ADD COLUMN NO_COMANDA INTEGER DEFAULT 0;

-- Warehouse delivery orders: each owed line names its sale line (DOCUMENTS_PARTS.ID)
ALTER TABLE tbl_ordenentrega ADD COLUMN id_parts INTEGER DEFAULT 0;
