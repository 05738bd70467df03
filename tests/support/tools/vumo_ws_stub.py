"""HTTPS stub of the Vumo web service for the tests (SOAP, ISO-8859-1).

Usage: vumo_ws_stub.py FOLDER CERT KEY USER PASSWORD

Listens on a free port of 127.0.0.1 over TLS with the given certificate and
writes the port on its first line. Every request is appended to
FOLDER/requests.jsonl as {"operation": ..., "params": {...}, "soapaction":
..., "content_type": ...}. login answers a session handle when user and
password are the given ones, else a SOAP fault; call answers the text of
FOLDER/answer.txt when it exists, else the service's empty answer ""
(two double quotes); endSession answers nothing. Ends when its standard
input closes.
"""
import json
import os
import ssl
import sys
import threading
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape

folder, cert, key, user, password = sys.argv[1:6]
lock = threading.Lock()
sessions = [0]

ENVELOPE = ('<?xml version="1.0" encoding="ISO-8859-1"?>'
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
            'xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
            'xmlns:ns1="urn:WSDL_API_Vumo"><SOAP-ENV:Body>{}</SOAP-ENV:Body></SOAP-ENV:Envelope>')


def response(operation, value):
    inner = '' if value is None else '<return xsi:type="xsd:string">{}</return>'.format(escape(value))
    return ENVELOPE.format('<ns1:{0}Response>{1}</ns1:{0}Response>'.format(operation, inner))


def fault(text):
    return ENVELOPE.format('<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>'
                           '<faultstring>{}</faultstring></SOAP-ENV:Fault>'.format(escape(text)))


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        root = ET.fromstring(body)
        op = next(iter(root.find('{http://schemas.xmlsoap.org/soap/envelope/}Body')))
        operation = op.tag.split('}')[-1]
        params = {child.tag.split('}')[-1]: (child.text or '') for child in op}
        with lock:
            with open(os.path.join(folder, 'requests.jsonl'), 'a', encoding='utf-8') as f:
                f.write(json.dumps({'operation': operation, 'params': params,
                                    'soapaction': self.headers.get('SOAPAction'),
                                    'content_type': self.headers.get('Content-Type')}) + '\n')
        status = 200
        if operation == 'login':
            if params.get('user') == user and params.get('pwd') == password:
                with lock:
                    sessions[0] += 1
                    text = response('login', 'SES-{}'.format(sessions[0]))
            else:
                status, text = 500, fault('Usuario o clave incorrectos')
        elif operation == 'call':
            answer = os.path.join(folder, 'answer.txt')
            value = open(answer, encoding='utf-8').read() if os.path.exists(answer) else '""'
            text = response('call', value)
        else:
            text = response(operation, None)
        data = text.encode('iso-8859-1', 'xmlcharrefreplace')
        self.send_response(status)
        self.send_header('Content-Type', 'text/xml; charset=ISO-8859-1')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)


server = ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
print(server.server_address[1], flush=True)
sys.stdin.read()
server.shutdown()
