#!/usr/bin/env python3
"""Cases of tools/include-check.py on small trees written to a temporary folder."""
import importlib.util
import os
import tempfile
import unittest

_spec = importlib.util.spec_from_file_location(
    "include_check", os.path.join(os.path.dirname(os.path.abspath(__file__)), "include-check.py"))
include_check = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(include_check)

PANEL_H = '#pragma once\nnamespace station {\nclass PainelPallet {\n public:\n  void mostrar();\n};\n}\n'
PANEL_CPP = '#include "station/pallets/painel_pallet.h"\nvoid station::PainelPallet::mostrar() {}\n'
SCREEN_H = '#pragma once\n#include "station/estado_estacao.h"\nnamespace station {\nclass Tela {\n  EstadoEstacao estado;\n};\n}\n'
STATE_H = '#pragma once\nnamespace station {\nstruct EstadoEstacao {\n  int x;\n};\n}\n'
USES_PANEL = '#include "station/pallets/painel_pallet.h"\nvoid f(station::PainelPallet& p) { p.mostrar(); }\n'


def tree(files):
    root = tempfile.mkdtemp()
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return root


class IncludeCheckTest(unittest.TestCase):
    BASE = {
        "station/pallets/painel_pallet.h": PANEL_H,
        "station/pallets/painel_pallet.cpp": PANEL_CPP,
        "station/tela/tela.h": SCREEN_H,
        "station/estado_estacao.h": STATE_H,
        "station/tela/tela.cpp": '#include "station/tela/tela.h"\n' + USES_PANEL,
    }

    def faults(self, changes):
        files = dict(self.BASE)
        files.update(changes)
        return include_check.check(tree({k: v for k, v in files.items() if v is not None}))

    def test_cases(self):
        cases = [
            ("clean tree", {}, []),
            ("circle of two headers",
             {"station/estado_estacao.h": '#pragma once\n#include "station/tela/tela.h"\n' + STATE_H[13:] + "Tela* t;\n"},
             ["include circle: station/estado_estacao.h -> station/tela/tela.h -> station/estado_estacao.h"]),
            ("circle through a workflow",
             {"station/pallets/painel_pallet.h": '#pragma once\n#include "station/tela/tela.h"\n' + PANEL_H[13:] + "Tela* t;\n",
              "station/estado_estacao.h": '#pragma once\n#include "station/pallets/painel_pallet.h"\n' + STATE_H[13:] + "PainelPallet* p;\n"},
             ["include circle: station/estado_estacao.h -> station/pallets/painel_pallet.h -> station/tela/tela.h"
              " -> station/estado_estacao.h",
              "station/estado_estacao.h: includes station/pallets/painel_pallet.h, a panel of another workflow"]),
            ("catch-all header back",
             {"station/controles.h": '#pragma once\n#include "station/tela/tela.h"\n',
              "station/tela/tela.cpp": '#include "station/controles.h"\n' + USES_PANEL},
             ["station/controles.h exists: each source includes the headers it uses",
              "station/controles.h: includes station/tela/tela.h but uses nothing it defines",
              "station/tela/tela.cpp: includes station/controles.h"]),
            ("a workflow header included and not used",
             {"station/tela/tela.cpp": '#include "station/tela/tela.h"\n#include "station/pallets/painel_pallet.h"\n'},
             ["station/tela/tela.cpp: includes station/pallets/painel_pallet.h but uses nothing it defines"]),
            ("a workflow reaching into another workflow's panel",
             {"station/lotes/lotes.cpp": USES_PANEL},
             ["station/lotes/lotes.cpp: includes station/pallets/painel_pallet.h, a panel of another workflow"]),
            ("a missing header",
             {"station/tela/tela.cpp": '#include "station/tela/tela.h"\n#include "station/lotes/x.h"\n' + USES_PANEL},
             ["station/tela/tela.cpp: includes station/lotes/x.h, which does not exist"]),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                self.assertEqual(sorted(self.faults(changes)), sorted(expected))

    def test_the_station_tree_is_clean(self):
        src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
        self.assertEqual(include_check.check(os.path.normpath(src)), [])


if __name__ == "__main__":
    unittest.main()
