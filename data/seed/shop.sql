-- Rows a new shop starts with (the first-run wizard and `qvinit` without --bare):
-- the SAT's VAT rates, one main price list, the usual entry and output reasons,
-- and the price and cost module switched on. Test templates start without them.

INSERT INTO CAT_TAXES (NAME, NAME2, CLAVE, PERC, VALOR_TASA, FACTOR, TIPO, B_EXENTO, B_RETENCION, B_VIEW, B_FACTOR, B_APLICARIVA)
VALUES ('IVA 16%', 'IVA', '002', 16, '0.160000', 'Tasa', 0, 0, 0, 1, 0, 0);
INSERT INTO CAT_TAXES (NAME, NAME2, CLAVE, PERC, VALOR_TASA, FACTOR, TIPO, B_EXENTO, B_RETENCION, B_VIEW, B_FACTOR, B_APLICARIVA)
VALUES ('IVA 8% (frontera)', 'IVA', '002', 8, '0.080000', 'Tasa', 0, 0, 0, 1, 0, 0);
INSERT INTO CAT_TAXES (NAME, NAME2, CLAVE, PERC, VALOR_TASA, FACTOR, TIPO, B_EXENTO, B_RETENCION, B_VIEW, B_FACTOR, B_APLICARIVA)
VALUES ('IVA 0%', 'IVA', '002', 0, '0.000000', 'Tasa', 0, 0, 0, 1, 0, 0);
INSERT INTO CAT_TAXES (NAME, NAME2, CLAVE, PERC, VALOR_TASA, FACTOR, TIPO, B_EXENTO, B_RETENCION, B_VIEW, B_FACTOR, B_APLICARIVA)
VALUES ('Exento', 'IVA', '002', 0, '', 'Exento', -1, 1, 0, 1, 0, 0);

INSERT INTO PRICE_DEFINITIONS (ID_CAT, NAME, PERCENT, IS_MAIN, F_AUTOCREATE, B_COMPARATIVO)
VALUES (0, 'Precio público', 30, 1, 1, 0);

INSERT INTO CAT_IN_DESC (NAME, B_ENTRADA) VALUES ('Compra a proveedor', 1);
INSERT INTO CAT_IN_DESC (NAME, B_ENTRADA) VALUES ('Inventario inicial', 0);
INSERT INTO CAT_IN_DESC (NAME, B_ENTRADA) VALUES ('Ajuste de inventario', 0);
INSERT INTO CAT_IN_DESC (NAME, B_ENTRADA) VALUES ('Devolución de cliente', 0);

INSERT INTO CAT_OUT_DESC (NAME) VALUES ('Merma');
INSERT INTO CAT_OUT_DESC (NAME) VALUES ('Ajuste de inventario');
INSERT INTO CAT_OUT_DESC (NAME) VALUES ('Consumo interno');
INSERT INTO CAT_OUT_DESC (NAME) VALUES ('Devolución a proveedor');

UPDATE CONFIG SET B_SHOWDATACOSTO = 1 WHERE ID = 1;
