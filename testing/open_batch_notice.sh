#!/bin/sh
# Says, before `make run` starts, what an installation folder's open batch still holds from an
# earlier run (a run without "ST", or one cut short): the transactions stay in the batch, and the
# simulated host keeps their approvals, so the next "ST" settles them with the new ones.
#   open_batch_notice.sh FOLDER
folder=$1
for data in "$folder"/*.000; do
  [ -f "$data" ] || continue
  # A transaction is two lines, the first beginning with its code; a refused close ("ST") is
  # kept with them but is no transaction.
  count=$(grep -c '^"[A-Za-z0-9][A-Za-z0-9]",' "$data" | tr -d ' ')
  closes=$(grep -c '^"ST",' "$data" | tr -d ' ')
  count=$((count - closes))
  [ "$count" -gt 0 ] || continue
  [ "$count" = 1 ] && what="1 transaction" || what="$count transactions"
  echo "make run: the open batch $(basename "$data") in $folder holds $what from an earlier run;"
  echo "  the simulated host keeps their approvals, so \"ST\" settles them with this run's."
done
