#!/usr/bin/env python3
"""Writes content/text/dicegame/dicetalk.txt, the dice gamble's talk: [key][0][mood digit + line].

Keys are a key word with one digit: the master's number 0-6, or 7 for every house character. The
mood digit sets the speaker's face: 0 normal, 1 happy, 2 angry, 3 sad. Lines are full-width text
of at most 27 characters (the game keeps 64 bytes and wraps the bubble every 18 bytes)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "text", "dicegame", "dicetalk.txt")

# Lines every character may say, by key word.
COMMON = {
    "Ishow": ["0今天手氣不錯，來玩兩把！", "1骰子一響，黃金萬兩。", "0諸位，今日誰坐莊都一樣。"],
    "Enemyshow": ["0我也來湊個熱鬧。", "1正愁沒人陪我擲兩把。", "0先說好，輸了可別賴帳。"],
    "Dicestart": ["0每人先押一千兩進彩池！", "1銀子放好，骰子要開了。", "0押底一千，開局！"],
    "Idice7": ["3七點，又賠了五百兩。", "2可惡，怎麼又是七！", "3唉，銀子長腳跑了。"],
    "Idice8": ["1八點，拿回五百兩！", "1嘿嘿，彩池分我一杯羹。", "0八點，小賺一筆。"],
    "Idice9": ["1九點！整個彩池都是我的！", "1通吃！承讓承讓！", "1哈哈，天助我也！"],
    "Idice10": ["3十點……這局我出局了。", "2十點！骰子跟我有仇！", "3罷了，下回再來。"],
    "Idice2": ["0沒事，再來。", "0不痛不癢。", "0下一把再看。"],
    "Lastwin": ["1只剩我一個，彩池歸我了！", "1笑到最後的才是贏家！", "1各位，承讓了！"],
    "Enemy7": ["1好，彩池又肥了。", "0七點，多謝你的五百兩。", "1賠得好，賠得妙。"],
    "Enemy8": ["2哼，被你拿走五百。", "0才五百兩，不算什麼。", "3彩池又少了……"],
    "Enemy9": ["2什麼？全被他吃了！", "3我的銀子啊……", "2這骰子有鬼吧！"],
    "Enemy10": ["1少一個對手，好極了。", "0慢走，不送。", "1哈，出局一位！"],
    "Enemy2": ["0快擲快擲，別磨蹭。", "0平安無事，繼續。", "0輪到下一位了。"],
}

# Each character's own line for some keys: his manner at the table.
OWN = {
    0: {"Ishow": "0路上遇見的都是朋友，賭桌上也不例外。", "Idice9": "1提燈走夜路，今夜燈火通明！",
        "Idice10": "3路還長，不差這一局。", "Lastwin": "1多謝各位相陪，這頓酒我請。"},
    1: {"Ishow": "0點數之道，不過一本算盤帳。", "Idice7": "2這一筆記在帳上，遲早要回來。",
        "Idice9": "1帳算得好，彩池自然來。", "Enemy9": "3這一筆，算漏了。"},
    2: {"Ishow": "2擲骰子也要比力氣大！", "Idice7": "2豈有此理，再擲！", "Idice8": "1搶來的銀子最香。",
        "Enemy10": "1弱者出局，天經地義！"},
    3: {"Ishow": "0夜深了，正好賭一把。", "Idice2": "0月色不錯，骰子平平。", "Idice10": "3今夜星月無光。"},
    4: {"Ishow": "1千帆過盡，還怕這幾顆骰子？", "Idice8": "1順風順水，再進五百。",
        "Idice7": "3逆風了，先收帆。"},
    5: {"Ishow": "0青崖之上，我從不失手。", "Idice9": "1一擲千金，痛快！", "Enemy8": "2你只是運氣好。"},
    6: {"Ishow": "2赤原的兒郎，不怕輸！", "Idice10": "2這骰子該砸了！", "Lastwin": "1赤原之主，全拿！"},
    7: {"Ishow": "1客官請坐，本坊童叟無欺。", "Enemyshow": "0本坊的骰子，粒粒公道。",
        "Dicestart": "0押底一千，莊家陪各位玩。", "Idice9": "1莊家也有翻身的時候！",
        "Lastwin": "1承讓了，彩池歸本坊。", "Enemy9": "0願賭服輸，客官好手氣。"},
}


def main():
    lines = ["// 骰子坊的話：[關鍵字加主公編號，莊家為七][0][表情數字加台詞]"]
    for who in range(8):
        for word, pool in COMMON.items():
            said = list(pool)
            own = OWN.get(who, {}).get(word)
            if own:
                said.append(own)
            for text in said:
                assert len(text) <= 28, text
                lines.append(f"[{word}{who}][0][{text}]")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
