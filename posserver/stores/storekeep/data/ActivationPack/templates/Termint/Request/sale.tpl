MSG=SALE
TID=%tid%
AMOUNT=%amount%
