"""A stand-in of the tax agency's SII services for the library's tests.

Usage: sii_stand_in.py FOLDER CERT KEY CLIENT_CA SCHEMAS

Listens on a free port of 127.0.0.1 over TLS with CERT/KEY and writes the
port on its first line. The agency's paths (/wlpl/...) require a client
certificate signed by CLIENT_CA; the VIES path takes none. Every request body is kept as FOLDER/requests/NNN.xml with the
client certificate's subject in FOLDER/requests.jsonl. An SII request is
validated against the agency's schemas in SCHEMAS: a request that fails
gets a SOAP fault beginning "XSD:" and is noted in FOLDER/invalid.txt.

What it answers comes from FOLDER/plan.json, a list of steps used one per
request (re-read at every request; past its end the last step repeats):
  {"action": "lines", "estados": [...], "codigos": [...], "csv": ...}
      the submission's answer, one RespuestaLinea per record in request
      order, with the given states (default "Correcto"); EstadoEnvio as the
      agency computes it; an absent plan answers all "Correcto";
  {"action": "raw", "body": "<...>"}   the body element given (a query's page);
  {"action": "fault", "text": ...}     a SOAP fault;
  {"action": "close"}                  the connection closed without answer;
  {"action": "sleep", "seconds": n}    an answer after n seconds.
Ends when its standard input closes.
"""
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from lxml import etree

folder, cert, key, client_ca, schemas = sys.argv[1:6]
lock = threading.Lock()
SOAP = 'http://schemas.xmlsoap.org/soap/envelope/'
BASE = ('https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/'
        'aplicaciones/es/aeat/ssii/fact/ws/')
SII = BASE + 'SuministroInformacion.xsd'
SIIR = BASE + 'RespuestaSuministro.xsd'
SIILRRC = BASE + 'RespuestaConsultaLR.xsd'

wrapper = ('<schema xmlns="http://www.w3.org/2001/XMLSchema">'
           '<import namespace="{0}SuministroLR.xsd" schemaLocation="file://{1}/SuministroLR.xsd"/>'
           '<import namespace="{0}ConsultaLR.xsd" schemaLocation="file://{1}/ConsultaLR.xsd"/>'
           '</schema>').format(BASE, os.path.abspath(schemas))
SCHEMA = etree.XMLSchema(etree.fromstring(wrapper.encode()))

ANSWER_OF = {
    'SuministroLRFacturasEmitidas': 'RespuestaLRFacturasEmitidas',
    'BajaLRFacturasEmitidas': 'RespuestaLRBajaFacturasEmitidas',
    'SuministroLRFacturasRecibidas': 'RespuestaLRFacturasRecibidas',
    'BajaLRFacturasRecibidas': 'RespuestaLRBajaFacturasRecibidas',
    'SuministroLRCobrosMetalico': 'RespuestaLRCobrosMetalico',
    'BajaLRCobrosMetalico': 'RespuestaLRBajaCobrosMetalico',
    'SuministroLRPagosRecibidas': 'RespuestaLRPagosRecibidas',
    'SuministroLRCobrosEmitidas': 'RespuestaLRCobrosEmitidas',
}


def envelope(body):
    return ('<?xml version="1.0" encoding="UTF-8"?><env:Envelope xmlns:env="{}"><env:Header/>'
            '<env:Body>{}</env:Body></env:Envelope>').format(SOAP, body)


def fault(text):
    return envelope('<env:Fault><faultcode>env:Client</faultcode><faultstring>{}</faultstring>'
                    '</env:Fault>'.format(text.replace('&', '&amp;').replace('<', '&lt;')))


def plan_step(index):
    path = os.path.join(folder, 'plan.json')
    if not os.path.exists(path):
        return {'action': 'lines'}
    with open(path, encoding='utf-8') as f:
        steps = json.load(f)
    # Past its end the plan repeats its last step (a client may send again
    # on a connection closed without an answer).
    return steps[min(index, len(steps) - 1)] if steps else {'action': 'lines'}


def local(tag):
    """The local name of an element's tag ('' for a comment or the like)."""
    return tag[tag.rfind('}') + 1:] if isinstance(tag, str) else ''


def lines_answer(op, step):
    name = local(op.tag)
    answer = ANSWER_OF[name]
    records = [r for r in op if local(r.tag).startswith('RegistroLR')]
    estados = step.get('estados', [])
    codigos = step.get('codigos', [])
    out = ['<siiR:{} xmlns:siiR="{}" xmlns:sii="{}">'.format(answer, SIIR, SII)]
    out.append('<siiR:CSV>{}</siiR:CSV>'.format(step.get('csv', 'CSVSTANDIN0001')))
    out.append('<siiR:DatosPresentacion><sii:NIFPresentador>{}</sii:NIFPresentador>'
               '<sii:TimestampPresentacion>{}</sii:TimestampPresentacion></siiR:DatosPresentacion>'.format(
                   op.find('{%s}Cabecera/{%s}Titular/{%s}NIF' % (SII, SII, SII)).text,
                   step.get('timestamp', '18-12-2026 10:20:30')))
    out.append(etree.tostring(op.find('{%s}Cabecera' % SII)).decode())
    states = [estados[i] if i < len(estados) else 'Correcto' for i in range(len(records))]
    if all(s == 'Correcto' for s in states):
        envio = 'Correcto'
    elif all(s == 'Incorrecto' for s in states):
        envio = 'Incorrecto'
    else:
        envio = 'ParcialmenteCorrecto'
    out.append('<siiR:EstadoEnvio>{}</siiR:EstadoEnvio>'.format(step.get('envio', envio)))
    for i, record in enumerate(records):
        ident = None
        for child in record:
            if local(child.tag) in ('IDFactura', 'Contraparte'):
                ident = child
        out.append('<siiR:RespuestaLinea>')
        xml = etree.tostring(ident).decode()
        # The answer's IDFactura is in the answer's namespace.
        for tag in ('IDFactura', 'Contraparte'):
            xml = xml.replace('<siiLR:' + tag, '<siiR:' + tag).replace('</siiLR:' + tag + '>', '</siiR:' + tag + '>')
        out.append(xml)
        out.append('<siiR:EstadoRegistro>{}</siiR:EstadoRegistro>'.format(states[i]))
        if states[i] != 'Correcto':
            code, text = (codigos[i] if i < len(codigos) and codigos[i] else [1100, 'Error de prueba'])
            out.append('<siiR:CodigoErrorRegistro>{}</siiR:CodigoErrorRegistro>'
                       '<siiR:DescripcionErrorRegistro>{}</siiR:DescripcionErrorRegistro>'.format(code, text))
        out.append('</siiR:RespuestaLinea>')
    out.append('</siiR:{}>'.format(answer))
    return envelope(''.join(out))


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def send(self, status, text):
        data = text.encode('utf-8')
        self.send_response(status)
        self.send_header('Content-Type', 'text/xml; charset=utf-8')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        peer = self.connection.getpeercert() or {}
        subject = dict(x[0] for x in peer.get('subject', ()))
        with lock:
            # Steps count from the requests kept since the tests' last reset.
            os.makedirs(os.path.join(folder, 'requests'), exist_ok=True)
            index = len(os.listdir(os.path.join(folder, 'requests')))
            with open(os.path.join(folder, 'requests', '%03d.xml' % (index + 1)), 'wb') as f:
                f.write(body)
            with open(os.path.join(folder, 'requests.jsonl'), 'a', encoding='utf-8') as f:
                f.write(json.dumps({'path': self.path, 'subject': subject,
                                    'soapaction': self.headers.get('SOAPAction'),
                                    'content_type': self.headers.get('Content-Type')}) + '\n')
        step = plan_step(index)
        if self.path.startswith('/wlpl/') and not subject:
            self.send(403, fault('Se requiere un certificado de cliente'))
            return
        try:
            root = etree.fromstring(body)
            op = root.find('{%s}Body' % SOAP)[0]
        except Exception as e:  # noqa: BLE001 - the client sent no envelope
            self.invalid('XSD: {}'.format(e))
            return
        if etree.QName(op).namespace.startswith(BASE):
            # The operation validated where it stands in the envelope (the
            # namespaces it uses are declared there): the same verdict and
            # errors as a copy of it on its own, without writing and reading
            # a request of megabytes twice.
            if not SCHEMA.validate(etree.ElementTree(op)):
                self.invalid('XSD: {}'.format(SCHEMA.error_log.last_error))
                return
        action = step.get('action')
        if action == 'close':
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if action == 'sleep':
            time.sleep(step['seconds'])
            action = 'lines'
        if action == 'fault':
            self.send(500, fault(step['text']))
        elif action == 'raw':
            self.send(200, envelope(step['body']))
        else:
            self.send(200, lines_answer(op, step))

    def invalid(self, text):
        with lock:
            with open(os.path.join(folder, 'invalid.txt'), 'a', encoding='utf-8') as f:
                f.write(text + '\n')
        self.send(500, fault(text))


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
context.verify_mode = ssl.CERT_OPTIONAL
context.load_verify_locations(client_ca)
server = ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()
server.shutdown()
