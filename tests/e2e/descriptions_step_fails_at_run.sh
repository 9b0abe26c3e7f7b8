# A screen row whose text compiles but fails only when it runs (a division by zero, also in the
# key of an index it makes over the case table, a method the object lacks, a table path it computes above the installation, a block or macro that runs itself without end,
# a table made over the open case table or from it, a note written to a network path) is told when
# it runs, naming the description and the row and saying why, and the case window goes on with what was typed:
# no error dialog. A leave step ("k") when its field is left, a button ("P") when it is pressed,
# also when the fault lies in a block a function of its text runs; a block a statement ("v")
# hands to an entry when the entry runs it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

# WHAT^its kind^its other columns in the editor (";" between lines)^its text^what runs it in the case window^its row^the text the word shows^the word
while IFS='^' read -r -u 3 what kind row text run nr shown said; do
  rm -rf "$INST" "$E2E_TMP/home"
  new_installation
  play <<P
$(case_screen_new_row)
focus FIELD_TYPE
type $kind
$(tr ';' '\n' <<<"$row")
focus TEXT
type $text
key F10
P
  expect_rc 0
  # The rows come out with a backslash written twice.
  "$SVCLI" rows "$DATA" s_best | grep -qF -- "${text//\\/\\\\}" || fail "$what: the row was not saved"
  play <<P
focus cStringN
type 4711
press Neu
focus name
type Mustermann
maybe OK Zeile $nr
$(tr ';' '\n' <<<"$run")
focus vorname
type Hans
dump
P
  expect_rc 0
  expect_no_text "@box Fehler"
  expect_line "@box Hinweis | Beschreibung s_best, Zeile $nr ($kind): $said Programmtext: $shown. -> OK"
  expect_line "name=Mustermann"
  expect_line "vorname=Hans"
done 3<<'T'
a leave step^k^focus FIELD_POS;type 61;focus FIELD_NAME;type name^1/0^key Tab^61^1/0^Eine Zahl wurde durch null geteilt.
a button^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^1/0^press Teilen^16^1/0^Eine Zahl wurde durch null geteilt.
a button whose function runs a failing block^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^Eval({|| 1/0})^press Teilen^16^Eval({|| 1/0})^Eine Zahl wurde durch null geteilt.
a statement's block an entry runs^v^focus FIELD_POS;type 480^oBest:XbpObjekt(oBest:SingleZeile, "vorname"):setInputFocus := {|| 1/0}^focus vorname^480^{|| 1/0}^Eine Zahl wurde durch null geteilt.
a table path computed above the installation^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^DbUseArea(.T., , "..\" + "x")^press Teilen^16^DbUseArea(.T., , "..\" + "x")^Die Tabelle x.dbf kann nicht geöffnet werden. Der Pfad ..\x.dbf liegt außerhalb der Verzeichnisse des Programms.
a table path built from a variable^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^cX := "..", DbUseArea(.T., , cX + "/best")^press Teilen^16^cX := "..", DbUseArea(.T., , cX + "/best")^Die Tabelle best.dbf kann nicht geöffnet werden. Der Pfad ../best.dbf liegt außerhalb der Verzeichnisse des Programms.
an index whose key fails^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^cX := "kopie" + ".ntx", OrdCreate(cX, , "1/0")^press Teilen^16^cX := "kopie" + ".ntx", OrdCreate(cX, , "1/0")^Eine Zahl wurde durch null geteilt.
a method the case window lacks^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^oBestMaske:gibtsnicht()^press Teilen^16^oBestMaske:gibtsnicht()^Die Methode oder Variable gibtsnicht gibt es hier nicht.
a method sent to nothing^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^oN := NIL, oN:gibtsnicht()^press Teilen^16^oN := NIL, oN:gibtsnicht()^Die Methode oder Variable gibtsnicht gibt es hier nicht.
a block that runs itself^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^bX := {|| Eval(bX)}, Eval(bX)^press Teilen^16^bX := {|| Eval(bX)}, Eval(bX)^Ein Programmtext ruft sich ohne Ende selbst auf; er wurde angehalten.
a macro that runs itself^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^cX := "&cX", &cX^press Teilen^16^cX := "&cX", &cX^Ein Programmtext ruft sich ohne Ende selbst auf; er wurde angehalten.
a leave step's block that runs itself^k^focus FIELD_POS;type 61;focus FIELD_NAME;type name^bX := {|| Eval(bX)}, Eval(bX)^key Tab^61^bX := {|| Eval(bX)}, Eval(bX)^Ein Programmtext ruft sich ohne Ende selbst auf; er wurde angehalten.
a table made anew over the open case table^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^cX := "best", DbCreateFrom(cX, "best")^press Teilen^16^cX := "best", DbCreateFrom(cX, "best")^Die Tabelle best.dbf kann nicht angelegt werden. Dieses Programm hat sie selbst geöffnet.
a table made from the open case table's structure^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^cX := "neu", DbCreateFrom(cX, "best")^press Teilen^16^cX := "neu", DbCreateFrom(cX, "best")^Die Tabelle best.dbf kann nicht geöffnet werden. Dieses Programm hat sie selbst geöffnet.
a note written to a network path^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^cX := "//tmp/x", MemoWrit(cX, "a")^press Teilen^16^cX := "//tmp/x", MemoWrit(cX, "a")^Die Datei x kann nicht geöffnet werden. Der Pfad //tmp/x ist ein Netzwerkpfad und liegt außerhalb der Verzeichnisse des Programms.
T
pass
