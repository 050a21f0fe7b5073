-- Trophies: none are awarded in this game. The program reads this file at start
-- and keeps nothing from it.
return {}
