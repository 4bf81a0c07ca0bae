#!/usr/bin/env python3
"""Writes the "START" tutorial in every language: START/<lang>.json.

Run from anywhere: python3 server/content/tutorials/make_start.py. The program is written once
below, its texts once per language; the six files differ only in their texts. The board is the
play field's grid (x from the left, y from the bottom); the lessons use columns 2 to 7 and rows 3
to 8, clear of the text bars at the top and bottom and of the chapter buttons at the edges.
"""
import json
import os

LANGUAGES = ["en", "de", "it", "ru", "fr", "es"]

# Each text once per language, in the order of LANGUAGES.
TEXTS = {
    "welcome": [
        "<b>Welcome to Quelmira!</b>\nEvery puzzle starts from its <b>sources</b>, the orange cells. "
        "Their numbers are given and never change.",
        "<b>Willkommen bei Quelmira!</b>\nJedes Rätsel beginnt bei seinen <b>Quellen</b>, den orangen Feldern. "
        "Ihre Zahlen stehen fest.",
        "<b>Benvenuto in Quelmira!</b>\nOgni rompicapo parte dalle sue <b>origini</b>, le caselle arancioni. "
        "I loro numeri sono dati e non cambiano mai.",
        "<b>Добро пожаловать в Quelmira!</b>\nКаждая головоломка начинается с <b>источников</b> — оранжевых клеток. "
        "Их числа заданы и никогда не меняются.",
        "<b>Bienvenue dans Quelmira !</b>\nChaque énigme part de ses <b>sources</b>, les cases orange. "
        "Leurs nombres sont donnés et ne changent jamais.",
        "<b>¡Bienvenido a Quelmira!</b>\nCada acertijo parte de sus <b>orígenes</b>, las casillas naranjas. "
        "Sus números vienen dados y nunca cambian.",
    ],
    "next": [
        "Swipe left or tap <b>Next ›</b> to go on.",
        "Wische nach links oder tippe auf <b>Weiter ›</b>.",
        "Scorri a sinistra o tocca <b>Avanti ›</b>.",
        "Проведите влево или нажмите <b>Далее ›</b>.",
        "Glissez vers la gauche ou touchez <b>Suite ›</b>.",
        "Desliza a la izquierda o toca <b>Seguir ›</b>.",
    ],
    "rows_ask": [
        "Three cells side by side form a sum:\n<b>right = left + middle</b>.\n"
        "What is 2 + 3? Type it and press <b>OK</b>.",
        "Drei Felder nebeneinander bilden eine Summe:\n<b>rechts = links + Mitte</b>.\n"
        "Wie viel ist 2 + 3? Tippe es ein und drücke <b>OK</b>.",
        "Tre caselle affiancate formano una somma:\n<b>destra = sinistra + centro</b>.\n"
        "Quanto fa 2 + 3? Scrivilo e premi <b>OK</b>.",
        "Три клетки в ряд образуют сумму:\n<b>справа = слева + середина</b>.\n"
        "Сколько будет 2 + 3? Введите ответ и нажмите <b>OK</b>.",
        "Trois cases côte à côte forment une somme :\n<b>droite = gauche + milieu</b>.\n"
        "Combien font 2 + 3 ? Tapez-le et appuyez sur <b>OK</b>.",
        "Tres casillas seguidas forman una suma:\n<b>derecha = izquierda + centro</b>.\n"
        "¿Cuánto es 2 + 3? Escríbelo y pulsa <b>OK</b>.",
    ],
    "rows_ok": [
        "Well done! 2 + 3 = 5.",
        "Gut gemacht! 2 + 3 = 5.",
        "Ben fatto! 2 + 3 = 5.",
        "Отлично! 2 + 3 = 5.",
        "Bravo ! 2 + 3 = 5.",
        "¡Muy bien! 2 + 3 = 5.",
    ],
    "rows_late": [
        "It is 5, because 2 + 3 = 5.",
        "Es ist 5, denn 2 + 3 = 5.",
        "È 5, perché 2 + 3 = 5.",
        "Это 5, ведь 2 + 3 = 5.",
        "C'est 5, car 2 + 3 = 5.",
        "Es 5, porque 2 + 3 = 5.",
    ],
    "cols_ask": [
        "Columns add up too:\n<b>top = bottom + middle</b>.\nWhat goes above the 4 and the 3?",
        "Auch Spalten ergeben Summen:\n<b>oben = unten + Mitte</b>.\nWas gehört über die 4 und die 3?",
        "Anche le colonne si sommano:\n<b>sopra = sotto + centro</b>.\nCosa va sopra il 4 e il 3?",
        "Столбцы тоже складываются:\n<b>сверху = снизу + середина</b>.\nЧто стоит над 4 и 3?",
        "Les colonnes s'additionnent aussi :\n<b>haut = bas + milieu</b>.\nQue met-on au-dessus du 4 et du 3 ?",
        "Las columnas también suman:\n<b>arriba = abajo + centro</b>.\n¿Qué va encima del 4 y el 3?",
    ],
    "cols_ok": [
        "Right: 4 + 3 = 7.",
        "Richtig: 4 + 3 = 7.",
        "Giusto: 4 + 3 = 7.",
        "Верно: 4 + 3 = 7.",
        "Exact : 4 + 3 = 7.",
        "Correcto: 4 + 3 = 7.",
    ],
    "cols_late": [
        "It is 7, because 4 + 3 = 7.",
        "Es ist 7, denn 4 + 3 = 7.",
        "È 7, perché 4 + 3 = 7.",
        "Это 7, ведь 4 + 3 = 7.",
        "C'est 7, car 4 + 3 = 7.",
        "Es 7, porque 4 + 3 = 7.",
    ],
    "diag_ask": [
        "On a diagonal the numbers multiply:\n<b>upper end = lower end × middle</b>.\nWhat is 2 × 3?",
        "Auf einer Diagonale wird multipliziert:\n<b>oberes Ende = unteres Ende × Mitte</b>.\nWie viel ist 2 × 3?",
        "Sulla diagonale i numeri si moltiplicano:\n<b>estremo alto = estremo basso × centro</b>.\n"
        "Quanto fa 2 × 3?",
        "По диагонали числа умножаются:\n<b>верхний конец = нижний конец × середина</b>.\n"
        "Сколько будет 2 × 3?",
        "En diagonale, les nombres se multiplient :\n<b>bout du haut = bout du bas × milieu</b>.\n"
        "Combien font 2 × 3 ?",
        "En diagonal los números se multiplican:\n<b>extremo superior = extremo inferior × centro</b>.\n"
        "¿Cuánto es 2 × 3?",
    ],
    "diag_ok": [
        "Exactly: 2 × 3 = 6.",
        "Genau: 2 × 3 = 6.",
        "Esatto: 2 × 3 = 6.",
        "Именно: 2 × 3 = 6.",
        "Exactement : 2 × 3 = 6.",
        "Exacto: 2 × 3 = 6.",
    ],
    "diag_late": [
        "It is 6, because 2 × 3 = 6.",
        "Es ist 6, denn 2 × 3 = 6.",
        "È 6, perché 2 × 3 = 6.",
        "Это 6, ведь 2 × 3 = 6.",
        "C'est 6, car 2 × 3 = 6.",
        "Es 6, porque 2 × 3 = 6.",
    ],
    "undo_fill": [
        "A wrong number is simply cleared, so just try again.\nNow fill in 4 + 1 and press <b>OK</b>.",
        "Eine falsche Zahl wird einfach gelöscht, versuch es dann noch einmal.\n"
        "Trage jetzt 4 + 1 ein und drücke <b>OK</b>.",
        "Un numero sbagliato viene cancellato: riprova e basta.\nOra inserisci 4 + 1 e premi <b>OK</b>.",
        "Неверное число просто стирается — попробуйте ещё раз.\nТеперь введите 4 + 1 и нажмите <b>OK</b>.",
        "Un nombre faux est simplement effacé : réessayez.\nMaintenant, entrez 4 + 1 et appuyez sur <b>OK</b>.",
        "Un número erróneo simplemente se borra: vuelve a intentarlo.\n"
        "Ahora escribe 4 + 1 y pulsa <b>OK</b>.",
    ],
    "undo_ask": [
        "Changed your mind? The key <b>↶</b> takes a move back.\nTap it now.",
        "Anders überlegt? Die Taste <b>↶</b> nimmt einen Zug zurück.\nTippe jetzt darauf.",
        "Hai cambiato idea? Il tasto <b>↶</b> annulla una mossa.\nToccalo ora.",
        "Передумали? Клавиша <b>↶</b> отменяет ход.\nНажмите её сейчас.",
        "Vous changez d'avis ? La touche <b>↶</b> annule un coup.\nTouchez-la maintenant.",
        "¿Cambiaste de idea? La tecla <b>↶</b> deshace una jugada.\nTócala ahora.",
    ],
    "undo_ok": [
        "Undone! The key <b>↷</b> would bring the move back.",
        "Zurückgenommen! Die Taste <b>↷</b> würde den Zug wiederholen.",
        "Annullata! Il tasto <b>↷</b> ripristinerebbe la mossa.",
        "Отменено! Клавиша <b>↷</b> вернула бы ход.",
        "Annulé ! La touche <b>↷</b> rétablirait le coup.",
        "¡Deshecho! La tecla <b>↷</b> rehará la jugada.",
    ],
    "undo_late": [
        "This is what <b>↶</b> does: the last move is taken back.",
        "Das macht <b>↶</b>: Der letzte Zug wird zurückgenommen.",
        "Ecco cosa fa <b>↶</b>: l'ultima mossa viene annullata.",
        "Вот что делает <b>↶</b>: последний ход отменяется.",
        "Voilà ce que fait <b>↶</b> : le dernier coup est annulé.",
        "Esto hace <b>↶</b>: la última jugada se deshace.",
    ],
    "target_ask": [
        "The cell with the ring is the <b>target</b>. Reach it with a chain of sums from the sources.\n"
        "First: 1 + 2 = ?",
        "Das Feld mit dem Ring ist das <b>Ziel</b>. Erreiche es mit einer Kette von Summen ab den Quellen.\n"
        "Zuerst: 1 + 2 = ?",
        "La casella con l'anello è l'<b>obiettivo</b>. Raggiungilo con una catena di somme dalle origini.\n"
        "Prima: 1 + 2 = ?",
        "Клетка с кольцом — это <b>цель</b>. Дойдите до неё цепочкой сумм от источников.\n"
        "Сначала: 1 + 2 = ?",
        "La case avec l'anneau est la <b>cible</b>. Atteignez-la par une chaîne de sommes depuis les sources.\n"
        "D'abord : 1 + 2 = ?",
        "La casilla con el anillo es el <b>objetivo</b>. Llega a él con una cadena de sumas desde los orígenes.\n"
        "Primero: 1 + 2 = ?",
    ],
    "target_next": [
        "Now the target itself: 2 + 3 = ?",
        "Jetzt das Ziel selbst: 2 + 3 = ?",
        "Ora l'obiettivo stesso: 2 + 3 = ?",
        "Теперь сама цель: 2 + 3 = ?",
        "Maintenant la cible elle-même : 2 + 3 = ?",
        "Ahora el propio objetivo: 2 + 3 = ?",
    ],
    "won": [
        "<b>Target reached: you win!</b>\nIn a game the chain lights up and you earn points.",
        "<b>Ziel erreicht: gewonnen!</b>\nIm Spiel leuchtet die Kette auf und du bekommst Punkte.",
        "<b>Obiettivo raggiunto: hai vinto!</b>\nIn partita la catena si illumina e guadagni punti.",
        "<b>Цель достигнута — победа!</b>\nВ игре цепочка подсвечивается, и вы получаете очки.",
        "<b>Cible atteinte : gagné !</b>\nEn partie, la chaîne s'illumine et vous gagnez des points.",
        "<b>¡Objetivo alcanzado: ganaste!</b>\nEn una partida la cadena se ilumina y ganas puntos.",
    ],
    "bye": [
        "That is all you need. In a game the value to reach is shown at the top.\nHave fun!",
        "Mehr brauchst du nicht. Im Spiel steht der Zielwert oben.\nViel Spaß!",
        "Non serve altro. In partita il valore da raggiungere è mostrato in alto.\nBuon divertimento!",
        "Это всё, что нужно знать. В игре нужное значение показано сверху.\nПриятной игры!",
        "C'est tout ce qu'il faut savoir. En partie, la valeur à atteindre s'affiche en haut.\nAmusez-vous bien !",
        "Eso es todo. En una partida el valor que hay que alcanzar aparece arriba.\n¡Que te diviertas!",
    ],
    "play": [
        "Swipe left or tap <b>Next ›</b> to play your first game.",
        "Wische nach links oder tippe auf <b>Weiter ›</b> für dein erstes Spiel.",
        "Scorri a sinistra o tocca <b>Avanti ›</b> per la tua prima partita.",
        "Проведите влево или нажмите <b>Далее ›</b>, чтобы начать первую игру.",
        "Glissez vers la gauche ou touchez <b>Suite ›</b> pour votre première partie.",
        "Desliza a la izquierda o toca <b>Seguir ›</b> para jugar tu primera partida.",
    ],
}

# How long the player may think before the tutorial shows the answer itself.
ANSWER_MS = 60000
HIGHLIGHT = "#FFE79A"
WON = "#9BE28F"


def t(key):
    return ("text", key)


def program(texts):
    """The program with its texts for one language."""

    def text(value):
        return texts[value[1]] if isinstance(value, tuple) and value[0] == "text" else value

    def walk(node):
        if isinstance(node, dict):
            return {name: walk(item) for name, item in node.items()}
        if isinstance(node, list):
            return [walk(item) for item in node]
        return text(node)

    macros = {
        "LESSON_START": [
            "A clean board: no marks, colours, values or bottom text.",
            ["ENDMUS", "FANFARE"],
            ["HIDTXB"],
            ["RSTALC"],
            ["RSTALA"],
            ["CLRALL"],
            ["DISALL"],
        ],
        "SHOW_SOURCES": [
            "{{1...}}: the sources as [x, y, value].",
            ["FOREACH", "{{1...}}", "cell", [["SETSRC", "{{cell}}"], ["PUTLST", "{{cell}}"]]],
        ],
        "ASK": [
            "{{1}}: the cell and its answer [x, y, value]; {{2}}, {{3}}: texts when solved, when shown.",
            ["RECVAL", "{{1}}", ANSWER_MS],
            ["IFELSE", [["WRITXT", "{{2}}"]], [["WRITXT", "{{3}}"]]],
        ],
        "LESSON": [
            "{{1}}: the cell and its answer; {{2}}: the question; {{3}}, {{4}}: texts when solved, when "
            "shown; {{5...}}: the sources.",
            ["EXEMCR", "LESSON_START"],
            ["EXEMCR", "SHOW_SOURCES", "{{5...}}"],
            ["SETCOL", HIGHLIGHT, "{{1}}"],
            ["WRITXT", "{{2}}"],
            ["EXEMCR", "ASK", "{{1}}", "{{3}}", "{{4}}"],
            ["EXEMCR", "LESSON_END"],
        ],
        "LESSON_END": [
            ["RSTALC"],
            ["WAIMSE", 600],
            ["WRITXB", t("next")],
            ["BLKSEP"],
        ],
    }
    body = [
        "Chapter 1: the sources.",
        ["EXEMCR", "LESSON_START"],
        ["SWCFLD", "10"],
        ["SWMODE", "play"],
        ["BEGMUS", "BACKGROUND", True],
        ["WRITXT", t("welcome")],
        ["EXEMCR", "SHOW_SOURCES", [3, 6, "2"], [6, 6, "5"], [4, 4, "3"]],
        ["EXEMCR", "LESSON_END"],
        "Chapter 2: rows add up.",
        ["EXEMCR", "LESSON", [5, 6, "5"], t("rows_ask"), t("rows_ok"), t("rows_late"), [3, 6, "2"], [4, 6, "3"]],
        "Chapter 3: columns add up.",
        ["EXEMCR", "LESSON", [4, 6, "7"], t("cols_ask"), t("cols_ok"), t("cols_late"), [4, 4, "4"], [4, 5, "3"]],
        "Chapter 4: diagonals multiply.",
        ["EXEMCR", "LESSON", [5, 6, "6"], t("diag_ask"), t("diag_ok"), t("diag_late"), [3, 4, "2"], [4, 5, "3"]],
        "Chapter 5: typing, confirming and taking a move back.",
        ["EXEMCR", "LESSON_START"],
        ["EXEMCR", "SHOW_SOURCES", [3, 6, "4"], [4, 6, "1"]],
        ["SETCOL", HIGHLIGHT, [5, 6]],
        ["WRITXT", t("undo_fill")],
        ["RECVAL", [5, 6, "5"], ANSWER_MS],
        ["WRITXT", t("undo_ask")],
        ["EXEMCR", "ASK", [5, 6, ""], t("undo_ok"), t("undo_late")],
        ["EXEMCR", "LESSON_END"],
        "Chapter 6: a chain to the target, and the win.",
        ["EXEMCR", "LESSON_START"],
        ["EXEMCR", "SHOW_SOURCES", [2, 5, "1"], [3, 5, "2"]],
        ["SETTRG", [5, 5]],
        ["ENALST", [4, 5]],
        ["SETCOL", HIGHLIGHT, [4, 5]],
        ["WRITXT", t("target_ask")],
        ["RECVAL", [4, 5, "3"], ANSWER_MS],
        ["WRITXT", t("target_next")],
        ["RECVAL", [5, 5, "5"], ANSWER_MS],
        ["SETCOL", WON, [2, 5], [3, 5], [4, 5], [5, 5]],
        ["BEGMUS", "FANFARE", False],
        ["WRITXT", t("won")],
        ["WAIMSE", 600],
        ["WRITXB", t("next")],
        ["BLKSEP"],
        "Chapter 7: goodbye.",
        ["ENDMUS", "FANFARE"],
        ["WRITXT", t("bye")],
        ["WRITXB", t("play")],
        ["BLKSEP"],
        "Going on from the goodbye: the music stops, and the last separator ends the tutorial.",
        ["ENDMUS"],
        ["BLKSEP"],
    ]
    return ["The first tutorial: sources, sums on rows and columns, products on diagonals, typing, "
            "undo and a chain to the target. Written by make_start.py.",
            walk(macros)] + walk(body)


def compact(node):
    return json.dumps(node, ensure_ascii=False, separators=(", ", ": "))


def dump(elements):
    """One command (or comment) a line; the macro table with one line a template entry."""
    lines = []
    for element in elements:
        if isinstance(element, dict):
            macros = []
            for name, entries in element.items():
                inner = ",\n".join("    " + compact(entry) for entry in entries)
                macros.append("  " + compact(name) + ": [\n" + inner + "\n  ]")
            lines.append(" {\n" + ",\n".join(macros) + "\n }")
        else:
            lines.append(" " + compact(element))
    return "[\n" + ",\n".join(lines) + "\n]\n"


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "START")
    os.makedirs(folder, exist_ok=True)
    for index, lang in enumerate(LANGUAGES):
        texts = {key: values[index] for key, values in TEXTS.items()}
        path = os.path.join(folder, lang + ".json")
        with open(path, "w", encoding="utf-8") as out:
            out.write(dump(program(texts)))


if __name__ == "__main__":
    main()
