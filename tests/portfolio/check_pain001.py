#!/usr/bin/python3
"""Reads back a SEPA credit-transfer initiation (pain.001.001.03) file.

With lxml's XPath: the header's NbOfTxs and CtrlSum, and those of each
payment block that carries them, equal the count and the sum of the
transfers' InstdAmt (decimal arithmetic); with python-stdnum: every IBAN and
BIC in the file is valid. The file must be pure ASCII.

Usage: check_pain001.py FILE. Prints one JSON object describing the file
(its blocks and transfers) and exits 0, or prints the faults to standard
error and exits 1. The schema itself is checked apart, with xmllint.
"""
import json
import sys
from decimal import Decimal

from lxml import etree
from stdnum import bic, iban

NS = {"p": "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"}


def text(node, path):
    found = node.xpath(path, namespaces=NS)
    return found[0].text if found else None


def main():
    data = open(sys.argv[1], "rb").read()
    faults = []
    if not data.isascii():
        faults.append("the file is not pure ASCII")
    root = etree.fromstring(data)
    txs = root.xpath("//p:CdtTrfTxInf", namespaces=NS)
    amounts = [Decimal(t.xpath("p:Amt/p:InstdAmt", namespaces=NS)[0].text) for t in txs]
    header_count = text(root, "//p:GrpHdr/p:NbOfTxs")
    header_sum = text(root, "//p:GrpHdr/p:CtrlSum")
    if header_count is None or int(header_count) != len(txs):
        faults.append(f"GrpHdr NbOfTxs {header_count} is not {len(txs)}")
    if header_sum is None or Decimal(header_sum) != sum(amounts, Decimal(0)):
        faults.append(f"GrpHdr CtrlSum {header_sum} is not {sum(amounts, Decimal(0))}")
    blocks = []
    for block in root.xpath("//p:PmtInf", namespaces=NS):
        own = block.xpath("p:CdtTrfTxInf", namespaces=NS)
        own_sum = sum((Decimal(t.xpath("p:Amt/p:InstdAmt", namespaces=NS)[0].text) for t in own), Decimal(0))
        count = text(block, "p:NbOfTxs")
        total = text(block, "p:CtrlSum")
        if count is not None and int(count) != len(own):
            faults.append(f"PmtInf NbOfTxs {count} is not {len(own)}")
        if total is not None and Decimal(total) != own_sum:
            faults.append(f"PmtInf CtrlSum {total} is not {own_sum}")
        blocks.append({
            "transfers": len(own),
            "execution": text(block, "p:ReqdExctnDt"),
            "debtor_agent": bool(block.xpath("p:DbtrAgt/p:FinInstnId", namespaces=NS)),
            "debtor_bic": text(block, "p:DbtrAgt/p:FinInstnId/p:BIC"),
            "debtor_address": text(block, "p:Dbtr/p:PstlAdr/p:AdrLine"),
        })
    for node in root.xpath("//p:IBAN", namespaces=NS):
        if not iban.is_valid(node.text or ""):
            faults.append(f"IBAN {node.text!r} is not valid")
    for node in root.xpath("//p:BIC", namespaces=NS):
        if not bic.is_valid(node.text or ""):
            faults.append(f"BIC {node.text!r} is not valid")
    transfers = []
    for t in txs:
        transfers.append({
            "end_to_end": text(t, "p:PmtId/p:EndToEndId"),
            "amount": text(t, "p:Amt/p:InstdAmt"),
            "bic": text(t, "p:CdtrAgt/p:FinInstnId/p:BIC"),
            "name": text(t, "p:Cdtr/p:Nm"),
            "address": bool(t.xpath("p:Cdtr/p:PstlAdr", namespaces=NS)),
            "country": text(t, "p:Cdtr/p:PstlAdr/p:Ctry"),
            "adrline": text(t, "p:Cdtr/p:PstlAdr/p:AdrLine"),
            "purpose": text(t, "p:PmtTpInf/p:CtgyPurp/p:Cd"),
            "concept": text(t, "p:RmtInf/p:Ustrd"),
        })
    if faults:
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1
    json.dump({"message": text(root, "//p:GrpHdr/p:MsgId"), "blocks": blocks, "transfers": transfers},
              sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
