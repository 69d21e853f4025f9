-- Rows a new terminal file holds.

-- Data source 1: blank host = embedded engine, blank path = the program's own binPTV/BD folder
INSERT INTO config (id, id_terminal, name_terminal, printer_tickets, printer_non_tickets, printer_marbs,
  preview_ticket, preview_report, preview_marbs, phw_scale_use, phw_display_use,
  db_host, db_path, db_name, db_user, db_pw, b_server, RUTA_CER, RUTA_KEY, RUTA_RESPONSE,
  b_respaldar, B_VIRTUALKEY, view_notif_pedientes, bmodogrid, bModoSoftware, widthPanelPTV, b_openWinservice, NO_LETRAS_M_CAJERO)
VALUES (1, 1, 'SERVIDOR', '', '', '',
  0, '0', '0', 0, 0,
  '', '', 'QXDATA.FDB', 'SYSDBA', '', 1, '', '', '',
  0, 0, 0, 0, 0, 0, 0, 0);

-- Serial devices: 0 scale (9600 baud, 8 data bits, no parity, 1 stop bit), 1 cash drawer
INSERT INTO config_hardware (n_tipo, b_use, str_port, n_velocidad, n_data_bits, n_parity, n_stop_bits, str_ctrl_flujo, str_send, str_recive, str_name, n_restarchar)
VALUES (0, 0, '/dev/ttyUSB0', 7, 3, 0, 0, 'None', '', '', 'Bascula', 0);
INSERT INTO config_hardware (n_tipo, b_use, str_port, n_velocidad, n_data_bits, n_parity, n_stop_bits, str_ctrl_flujo, str_send, str_recive, str_name, n_restarchar)
VALUES (1, 0, '', 0, 0, 0, 0, 'None', '27,112,0,25,250', '', 'Cajon de dinero', 0);

INSERT INTO config_firstrun (bFirstRun, dtLast) VALUES (1, NULL);

INSERT INTO tbl_configkeytouch (id, b_tecladocobro) VALUES (1, 0);

-- Templates the terminal may replace with its own copy; all start on the business's template
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1, 'Ticket de devolución', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (700, 'Cotización', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1000, 'Nota de venta carta', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1001, 'Pedido', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1002, 'Nota de venta ticket', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1003, 'Apartado', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1004, 'Entrega de apartado', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1010, 'Recibo de pago', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1016, 'Hoja de entrada a taller', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1017, 'Ficha técnica de taller', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1018, 'Orden de trabajo de entrega', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1028, 'Recibo de pago global', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1032, 'Pagaré', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1034, 'Nota distribuidor', 0);
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (1043, 'Recibo de egreso', 0);
-- the output template is found by its name, it has no number
INSERT INTO tbl_report (id_internal, name, type_print) VALUES (NULL, 'Salida', 0);
